// The legacy device groups of the boot list: "LegacyDevOrder" rebuilt from the BBS table, the
// write-back of the setup's copy, the re-sort to the boot order, the BBS priorities of a
// legacy boot, and the group names and edits the setup shows and makes.
#pragma once

#include <vector>

#include "boot/legacy/LegacyBiosAccess.h"
#include "boot/legacy/LegacyDevOrder.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionRecord.h"

namespace vexo {

// The BBS device type of a legacy option's first node; 0 when its path has no room for it.
UINT16 OptionBbsType(const BootOptionRecord &Option);

// TRUE when the option holds a single path, or its second path is the device's own path (or
// the device has none).
BOOLEAN LegacyGroupMatchesOption(const BootOptionRecord &Option, const GroupView &Group, EFI_HANDLE Handle);
// TRUE when the entry has no handle or no device path, or "DisabledDevs" lists that path.
BOOLEAN IsInDisabledDevs(const BBS_TABLE &Entry);

// Writes the setup's copy (working form) back as "LegacyDevOrder" and "DisabledDevs"; *Copy
// becomes the rebuilt working copy.
EFI_STATUS WriteBackLegacyDevOrder(std::vector<UINT8> *Copy);
// Re-sorts the groups of *Copy into "BootOrder" order. EFI_ABORTED (changing nothing) when a
// group length is out of range.
EFI_STATUS ReorderLegacyDevOrder(std::vector<UINT8> *Copy);

// Priorities of one device group in the BBS table from the stored "LegacyDevOrder".
VOID AssignGroupPriorities(const BbsInfo &Info, UINT16 *Next, const BootOptionRecord &Option);
EFI_STATUS SetBbsPriorities(const BootOptionRecord &Option, const UINT16 *OrderTail, UINTN Count);

// The name of a legacy option's group for the setup and the menus (not owned); nullptr when
// its group lies outside the working copy.
const CHAR16 *GetLegacyGroupName(const BootOptionRecord &Option);
// The n-th legacy option of the boot list that is not hidden becomes the current group.
VOID SelectLegacyGroup(UINT16 N);
// Applies value NewValue at byte *Offset of the working copy to the current group; returns
// the whole edited copy in *Buffer (*Offset := 0, *Size := its size).
EFI_STATUS ApplyLegacyOrderEdit(UINT16 NewValue, UINTN *Offset, UINTN *Size, std::vector<UINT8> *Buffer);

}  // namespace vexo
