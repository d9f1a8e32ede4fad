// What the setup shows and changes of legacy groups: a group's name, the current group and
// the edit of one position of it in the working copy.
#include <algorithm>

#include "boot/legacy/LegacyGroups.h"
#include "boot/legacy/LegacyState.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"

namespace vexo {
namespace {

constexpr const CHAR16 *kDisabledInBbsOrder = u"Disabled in BBS Order";

std::vector<UINT8> WorkingLegacyOrder() {
  std::vector<UINT8> copy;
  if (!ReadWorkingCopy(kCacheLegacyDevOrder, &copy)) ReadVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, &copy, nullptr);
  return copy;
}

// A slot the working copy shows as disabled: the marker, or a stored 0xFF00 | index that no
// load has turned into the marker yet.
bool IsDisabledSlot(UINT16 Slot) { return Slot == gBootOptions.BootMarker || (Slot & 0xFF00) == kDisabledSlot; }

VOID EditSlots(std::vector<UINT16> *Slots, UINTN Position, UINT16 NewValue) {
  std::vector<UINT16> &s = *Slots;
  const UINT16 marker = gBootOptions.BootMarker;
  const UINT16 current = s[Position];
  if (NewValue == current) return;
  if (NewValue == marker) {
    s.erase(s.begin() + Position);
    s.push_back(marker);
    return;
  }
  auto held = std::find(s.begin(), s.end(), NewValue);
  if (current == marker) {
    if (held == s.end()) {
      *std::find(s.begin(), s.end(), marker) = NewValue;
      return;
    }
    // v moves to the end of the enabled devices: just before the first marker behind it.
    const UINTN j = held - s.begin();
    UINTN m = j + 1;
    while (m < s.size() && s[m] != marker) ++m;
    std::rotate(s.begin() + j, s.begin() + j + 1, s.begin() + m);
    return;
  }
  s[Position] = NewValue;
  if (held != s.end() && (UINTN)(held - s.begin()) != Position) *held = current;
}

}  // namespace

const CHAR16 *GetLegacyGroupName(const BootOptionRecord &Option) {
  const std::vector<UINT8> copy = WorkingLegacyOrder();
  GroupView group;
  if (!ReadGroupAt(copy, (UINTN)Option.LegacyGroupOffset, &group)) return nullptr;
  if (group.SlotCount == 0) return Option.Description.c_str();
  const UINT16 first = GroupSlot(copy, group, 0);
  if (IsDisabledSlot(first)) return kDisabledInBbsOrder;
  for (const LegacyDeviceRecord &device : Option.LegacyDevices) {
    if (device.BbsIndex == first) return device.Name.c_str();
  }
  return Option.Description.c_str();
}

VOID SelectLegacyGroup(UINT16 N) {
  UINT16 seen = 0;
  for (const BootOptionRecord &record : gBootOptions.Boot) {
    if (!record.IsLegacy() || record.IsHidden()) continue;
    if (seen++ == N) {
      gLegacy.HaveCurrentGroup = TRUE;
      gLegacy.CurrentGroupOption = record.OptionNumber;
      return;
    }
  }
}

EFI_STATUS ApplyLegacyOrderEdit(UINT16 NewValue, UINTN *Offset, UINTN *Size, std::vector<UINT8> *Buffer) {
  if (Offset == nullptr || Size == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
  const BootOptionRecord *option = gLegacy.HaveCurrentGroup ? FindBootOption(gLegacy.CurrentGroupOption) : nullptr;
  if (option == nullptr) return EFI_NOT_FOUND;
  std::vector<UINT8> copy = WorkingLegacyOrder();
  GroupView group;
  const UINTN slotsAt = (UINTN)option->LegacyGroupOffset + sizeof(LegacyDevOrderGroup);
  if (!ReadGroupAt(copy, (UINTN)option->LegacyGroupOffset, &group) || *Offset < slotsAt) return EFI_INVALID_PARAMETER;
  const UINTN position = (*Offset - slotsAt) / sizeof(UINT16);
  if (position >= group.SlotCount) return EFI_INVALID_PARAMETER;

  std::vector<UINT16> slots = GroupSlots(copy, group);
  EditSlots(&slots, position, NewValue);
  for (UINT16 k = 0; k < slots.size(); ++k) SetGroupSlot(&copy, group, k, slots[k]);
  *Offset = 0;
  *Size = copy.size();
  *Buffer = std::move(copy);
  return EFI_SUCCESS;
}

}  // namespace vexo
