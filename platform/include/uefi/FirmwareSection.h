// Firmware file sections (PI 1.x, volume 3, "Firmware File Sections") and the LZMA
// GUID-defined section form.
#pragma once

#include "Guid.h"

typedef UINT8 EFI_SECTION_TYPE;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_ALL = 0x00;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_COMPRESSION = 0x01;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_GUID_DEFINED = 0x02;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_DISPOSABLE = 0x03;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PE32 = 0x10;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PIC = 0x11;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_TE = 0x12;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_DXE_DEPEX = 0x13;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_VERSION = 0x14;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_USER_INTERFACE = 0x15;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_COMPATIBILITY16 = 0x16;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_RAW = 0x19;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PEI_DEPEX = 0x1B;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_MM_DEPEX = 0x1C;

// CompressionType of a compression section. Types other than 0 and 1 are read as LZMA by the
// update-image walker; this tree writes LZMA there as type 2.
inline constexpr UINT8 EFI_NOT_COMPRESSED = 0x00;
inline constexpr UINT8 EFI_STANDARD_COMPRESSION = 0x01;
inline constexpr UINT8 VEXO_LZMA_COMPRESSION = 0x02;

inline constexpr UINT16 EFI_GUIDED_SECTION_PROCESSING_REQUIRED = 0x01;
inline constexpr UINT16 EFI_GUIDED_SECTION_AUTH_STATUS_VALID = 0x02;

// Section definition GUID of LZMA-compressed GUID-defined sections (13-byte LZMA header form).
inline constexpr EFI_GUID LZMA_CUSTOM_DECOMPRESS_GUID = {
    0xee4e5898, 0x3914, 0x4259, {0x9d, 0x6e, 0xdc, 0x7b, 0xd7, 0x94, 0x03, 0xcf}};
// The other GUID-defined section kinds firmware images carry.
inline constexpr EFI_GUID LZMAF86_CUSTOM_DECOMPRESS_GUID = {
    0xd42ae6bd, 0x1352, 0x4bfb, {0x90, 0x9a, 0xca, 0x72, 0xa6, 0xea, 0xe8, 0x89}};
inline constexpr EFI_GUID TIANO_CUSTOM_DECOMPRESS_GUID = {
    0xa31280ad, 0x481e, 0x41b6, {0x95, 0xe8, 0x12, 0x7f, 0x4c, 0x98, 0x47, 0x79}};
inline constexpr EFI_GUID BROTLI_CUSTOM_DECOMPRESS_GUID = {
    0x3d532050, 0x5cda, 0x4fd0, {0x87, 0x9e, 0x0f, 0x7f, 0x63, 0x0d, 0x5a, 0xfb}};
inline constexpr EFI_GUID EFI_CRC32_GUIDED_SECTION_EXTRACTION_GUID = {
    0xfc1bcdb0, 0x7d31, 0x49aa, {0x93, 0x6a, 0xa4, 0x60, 0x0d, 0x9d, 0xd0, 0x83}};

// Largest size the 24-bit Size field holds; 0xFFFFFF means the extended (8-byte) header.
inline constexpr UINT32 SECTION_EXTENDED_SIZE_MARK = 0x00FFFFFF;

#pragma pack(push, 1)
struct EFI_COMMON_SECTION_HEADER {
  UINT8 Size[3];
  EFI_SECTION_TYPE Type;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

struct EFI_COMMON_SECTION_HEADER2 {
  UINT8 Size[3];
  EFI_SECTION_TYPE Type;
  UINT32 ExtendedSize;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER2) == 8);

// Type-specific parts that follow the common header.
struct EFI_COMPRESSION_SECTION_INFO {
  UINT32 UncompressedLength;
  UINT8 CompressionType;
};
static_assert(sizeof(EFI_COMPRESSION_SECTION_INFO) == 5);

struct EFI_GUID_DEFINED_SECTION_INFO {
  EFI_GUID SectionDefinitionGuid;
  UINT16 DataOffset;  // from the start of the section, header included
  UINT16 Attributes;
};
static_assert(sizeof(EFI_GUID_DEFINED_SECTION_INFO) == 20);

struct EFI_COMPRESSION_SECTION {
  EFI_COMMON_SECTION_HEADER CommonHeader;
  EFI_COMPRESSION_SECTION_INFO Info;
};
static_assert(sizeof(EFI_COMPRESSION_SECTION) == 9);

struct EFI_GUID_DEFINED_SECTION {
  EFI_COMMON_SECTION_HEADER CommonHeader;
  EFI_GUID_DEFINED_SECTION_INFO Info;
};
static_assert(offsetof(EFI_GUID_DEFINED_SECTION, Info.DataOffset) == 20);
static_assert(sizeof(EFI_GUID_DEFINED_SECTION) == 24);

struct EFI_FREEFORM_SUBTYPE_GUID_SECTION {
  EFI_COMMON_SECTION_HEADER CommonHeader;
  EFI_GUID SubTypeGuid;
};
static_assert(sizeof(EFI_FREEFORM_SUBTYPE_GUID_SECTION) == 20);

// The LZMA header of the 13-byte form: 5 property bytes and the 64-bit decoded size.
struct LZMA_STREAM_HEADER {
  UINT8 Properties[5];
  UINT64 UncompressedSize;
};
static_assert(sizeof(LZMA_STREAM_HEADER) == 13);
#pragma pack(pop)

inline UINT32 SectionSize24(const UINT8 size[3]) {
  return (UINT32)size[0] | ((UINT32)size[1] << 8) | ((UINT32)size[2] << 16);
}
