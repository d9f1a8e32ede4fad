// The board's resource package reader: serves the images of resource packages (firmware-volume
// files named by the package GUID) while a package is registered. The routines sit at fixed
// byte offsets of the interface and take no interface pointer.
#pragma once

#include "Guid.h"
#include "Status.h"

#include <cstddef>

inline constexpr EFI_GUID RESOURCE_PACKAGE_READER_PROTOCOL_GUID = {
    0xde97c321, 0x8c29, 0x4aa7, {0x85, 0x43, 0x18, 0xf4, 0xc3, 0x94, 0x9a, 0x18}};

// The image of an id; *Bytes belongs to the reader (valid while the package is registered).
typedef EFI_STATUS(EFIAPI *RESOURCE_GET_IMAGE)(const EFI_GUID *Package, UINT16 Id, VOID **Bytes, UINTN *Size);
// Frame Index of the run Id lies in: the image of id (Id - Index) + Index; Group names the kind
// of run as the caller sees it.
typedef EFI_STATUS(EFIAPI *RESOURCE_GET_INDEXED_IMAGE)(const EFI_GUID *Package, UINT16 Id, UINT32 Group,
                                                       UINT32 Index, VOID **Bytes, UINTN *Size);
typedef EFI_STATUS(EFIAPI *RESOURCE_PACKAGE_REGISTRATION)(const EFI_GUID *Package);

struct RESOURCE_PACKAGE_READER_PROTOCOL {
  UINT64 Revision;
  RESOURCE_GET_IMAGE GetImage;
  RESOURCE_GET_INDEXED_IMAGE GetIndexedImage;
  VOID *Reserved1[13];
  RESOURCE_PACKAGE_REGISTRATION RegisterPackage;
  VOID *Reserved2;
  RESOURCE_PACKAGE_REGISTRATION UnregisterPackage;
};
static_assert(offsetof(RESOURCE_PACKAGE_READER_PROTOCOL, GetImage) == 0x08);
static_assert(offsetof(RESOURCE_PACKAGE_READER_PROTOCOL, GetIndexedImage) == 0x10);
static_assert(offsetof(RESOURCE_PACKAGE_READER_PROTOCOL, RegisterPackage) == 0x80);
static_assert(offsetof(RESOURCE_PACKAGE_READER_PROTOCOL, UnregisterPackage) == 0x90);

// A resource package: the RAW section of the firmware-volume file named by its GUID. A header,
// EntryCount entries, then the image blobs each entry points at (offsets from the package
// start, inside the package).
inline constexpr UINT32 RESOURCE_PACKAGE_SIGNATURE = 0x50525856;  // "VXRP"
inline constexpr UINT16 RESOURCE_PACKAGE_VERSION = 1;
inline constexpr UINT16 RESOURCE_PACKAGE_MAX_ENTRIES = 4096;

struct RESOURCE_PACKAGE_HEADER {
  UINT32 Signature;
  UINT16 Version;
  UINT16 EntryCount;
  UINT32 PackageSize;  // header, entries and blobs
  UINT32 Reserved;
};
static_assert(sizeof(RESOURCE_PACKAGE_HEADER) == 16);

inline constexpr UINT16 RESOURCE_KIND_PNG = 1;

struct RESOURCE_PACKAGE_ENTRY {
  UINT16 Id;
  UINT16 Kind;
  UINT32 Offset;
  UINT32 Size;
};
static_assert(sizeof(RESOURCE_PACKAGE_ENTRY) == 12);
static_assert(offsetof(RESOURCE_PACKAGE_ENTRY, Offset) == 4);
