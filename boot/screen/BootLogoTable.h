// The ACPI boot graphics resource table that tells the operating system where the quiet-boot
// logo is and hands it a 24-bit BMP copy, published through the ACPI Table protocol.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo {

#pragma pack(push, 1)
struct BootLogoTable {
  UINT32 Signature;  // "BGRT"
  UINT32 Length;
  UINT8 Revision;
  UINT8 Checksum;
  UINT8 OemId[6];
  UINT8 OemTableId[8];
  UINT32 OemRevision;
  UINT32 CreatorId;
  UINT32 CreatorRevision;
  UINT16 Version;
  UINT8 Status;     // 1 displayed, 0 no longer on screen
  UINT8 ImageType;  // 0 bitmap
  UINT64 ImageAddress;
  UINT32 ImageOffsetX;
  UINT32 ImageOffsetY;
};
#pragma pack(pop)
static_assert(sizeof(BootLogoTable) == 56);
static_assert(offsetof(BootLogoTable, Checksum) == 9);
static_assert(offsetof(BootLogoTable, OemTableId) == 16);
static_assert(offsetof(BootLogoTable, Version) == 36);
static_assert(offsetof(BootLogoTable, Status) == 38);
static_assert(offsetof(BootLogoTable, ImageAddress) == 40);
static_assert(offsetof(BootLogoTable, ImageOffsetY) == 52);

inline constexpr UINT8 kBootLogoDisplayed = 1;

// The one table the driver tracks: its copy and the ACPI table key it was installed under.
struct BootLogoTableState {
  BootLogoTable *Table = nullptr;
  UINTN TableKey = 0;
};
extern BootLogoTableState gBootLogoTable;

EFI_STATUS BuildBootLogoTable(BootLogoTable **Table, UINTN *Size, UINT64 BmpAddress, UINT32 ImageX, UINT32 ImageY);
// On success the table is kept and owns the BMP; on failure the caller keeps the BMP.
EFI_STATUS InstallBootLogoTable(UINT64 BmpAddress, UINT32 ImageX, UINT32 ImageY);
VOID RemoveBootLogoTable();
// InvalidateBootLogoTable is declared in engine/core/BootFlowServices.h.

}  // namespace vexo
