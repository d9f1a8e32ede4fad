// Capsule header (UEFI 2.x, section 8.5.3 "Capsule Definition").
#pragma once

#include "Guid.h"

inline constexpr UINT32 CAPSULE_FLAGS_PERSIST_ACROSS_RESET = 0x00010000;
inline constexpr UINT32 CAPSULE_FLAGS_POPULATE_SYSTEM_TABLE = 0x00020000;
inline constexpr UINT32 CAPSULE_FLAGS_INITIATE_RESET = 0x00040000;

#pragma pack(push, 1)
struct EFI_CAPSULE_HEADER {
  EFI_GUID CapsuleGuid;
  UINT32 HeaderSize;
  UINT32 Flags;
  UINT32 CapsuleImageSize;
};
static_assert(offsetof(EFI_CAPSULE_HEADER, HeaderSize) == 16);
static_assert(offsetof(EFI_CAPSULE_HEADER, CapsuleImageSize) == 24);
static_assert(sizeof(EFI_CAPSULE_HEADER) == 28);

// GUID of the header that firmware update files carry in front of the image.
inline constexpr EFI_GUID EFI_IMAGE_CAPSULE_GUID = {
    0x4a3ca68b, 0x7723, 0x48fb, {0x80, 0x3d, 0x57, 0x8c, 0xc1, 0xfe, 0xc4, 0x4d}};

// Firmware update files carry the standard header followed by the offset of the firmware
// image from the start of the header.
struct EFI_IMAGE_CAPSULE_HEADER {
  EFI_CAPSULE_HEADER Header;
  UINT16 ImageOffset;
};
static_assert(offsetof(EFI_IMAGE_CAPSULE_HEADER, ImageOffset) == 28);
static_assert(sizeof(EFI_IMAGE_CAPSULE_HEADER) == 30);
#pragma pack(pop)
