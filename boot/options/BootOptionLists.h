// The boot list (every Boot####) and the driver list (every Driver####), their disabled-option
// markers, the rebuilt "BootOrder" and "DriverOrder", and the boot-menu entry numbering.
#pragma once

#include <vector>

#include "boot/options/BootOptionRecord.h"

namespace vexo {

enum class OptionListKind : UINT8 { Boot = 0, Driver = 1 };

inline constexpr UINT16 kNoDisabledMarker = 0xFFFF;

// "BootManager" (the number of boot options, also the vendor of "DisabledDevs") and
// "BootNowCount" (the boot-menu entries).
inline constexpr EFI_GUID kBootManagerVariableGuid = {
    0xb4909cf3, 0x7b93, 0x4751, {0x9b, 0xd8, 0x5b, 0xa8, 0x22, 0x0b, 0x9b, 0xb2}};
inline constexpr EFI_GUID kBootNowCountGuid = {
    0x052e6eb0, 0xf240, 0x42c5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xc6, 0xb4}};

struct BootOptionListState {
  std::vector<BootOptionRecord> Boot;
  std::vector<BootOptionRecord> Driver;
  // The highest option number no option of the list uses; disabled order positions hold it.
  UINT16 BootMarker = kNoDisabledMarker;
  UINT16 DriverMarker = kNoDisabledMarker;
};
extern BootOptionListState gBootOptions;
VOID ResetBootOptionListState();

// Builds both lists (and the hot-key table), computes the markers and, unless the fast path
// is in force, rebuilds "BootOrder" and "DriverOrder". The collation lookup's status when no
// collation protocol exists (nothing is built then).
EFI_STATUS EnumerateLoadOptions();

// The record with that number, or nullptr.
BootOptionRecord *FindBootOption(UINT16 Number);
BootOptionRecord *FindDriverOption(UINT16 Number);

// The highest number, counting down from 0xFFFF, that no record of the list has.
UINT16 ComputeDisabledMarker(const std::vector<BootOptionRecord> &List);

// The stored "BootOrder" or "DriverOrder" (Name) as its entries; empty when it cannot be read.
// The one reader of the stored orders: a trailing odd byte is not an entry.
std::vector<UINT16> ReadStoredOrder(const CHAR16 *Name);

VOID RebuildBootOrder();
VOID RebuildDriverOrder();
// Hidden options move behind the non-hidden ones: each hidden option from the first to the
// second-last position swaps with the first non-hidden option behind it.
VOID MoveHiddenOptionsLast(OptionListKind Kind, UINT16 *Order, UINTN Count);

// Boot-menu entries: one per EFI option, one per device of a legacy option's group.
UINT16 CountBootMenuEntries();
// The option's name (not owned by the caller): the first device's name for a legacy option,
// else the description.
const CHAR16 *GetBootOptionName(const BootOptionRecord *Record);
// The name of entry N (not owned), or nullptr beyond the entries, for a hidden option, or
// (InBootOrder) when the working "BootOrder" cannot be read.
const CHAR16 *GetBootMenuEntryName(UINT16 N, UINT8 Ignored, BOOLEAN InBootOrder);
// Whether entry N is disabled: by its attribute (ByOrder FALSE) or by its absence from the
// working orders (ByOrder TRUE). TRUE when a needed working copy cannot be read.
BOOLEAN IsBootMenuEntryDisabled(UINT16 N, UINT8 Ignored, BOOLEAN InBootOrder, BOOLEAN ByOrder);

// The record and the device position (0 for an EFI option) of entry N walking the boot list
// in list order; nullptr beyond the entries.
const BootOptionRecord *FindBootMenuEntry(UINT16 N, UINT16 *DevicePosition);

}  // namespace vexo
