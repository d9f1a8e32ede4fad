// BBS table priorities set just before a legacy boot, from the stored "LegacyDevOrder".
#include "boot/legacy/LegacyGroups.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"

namespace vexo {
namespace {

// Slots of 0x100 and up get no priority: both numbering loops skip them.
constexpr UINT16 kEnabledLimit = 0x100;

// The compare uses all 16 bits of the slot. A slot of 0xFF03 therefore does not hold index 3, and
// a device with BbsIndex 3 counts as missing from the group.
bool GroupHolds(const std::vector<UINT16> &Slots, UINT16 Index) {
  for (UINT16 slot : Slots) {
    if (slot == Index) return true;
  }
  return false;
}

VOID SetPriority(const BbsInfo &Info, UINT16 Index, UINT16 Priority) {
  if (Index < Info.BbsCount) Info.Bbs[Index].BootPriority = Priority;
}

// Devices of the option that its group no longer lists are not to be booted from.
VOID ExcludeMissingDevices(const BbsInfo &Info, const BootOptionRecord &Option, const std::vector<UINT16> &Slots) {
  for (const LegacyDeviceRecord &device : Option.LegacyDevices) {
    // Exclusion comes before the callers hand out numbers, and both numbering loops pass over
    // BBS_DO_NOT_BOOT_FROM, so an excluded entry stays excluded in that pass.
    if (!GroupHolds(Slots, device.BbsIndex)) SetPriority(Info, device.BbsIndex, BBS_DO_NOT_BOOT_FROM);
  }
}

// The option's group in the stored copy; FALSE when it lies outside it.
BOOLEAN StoredGroupSlots(const std::vector<UINT8> &Stored, const BootOptionRecord &Option, std::vector<UINT16> *Slots) {
  GroupView group;
  // The offset comes from the option record but the bytes were just read from the variable, so the
  // group is checked again here.
  if (!ReadGroupAt(Stored, (UINTN)Option.LegacyGroupOffset, &group)) return FALSE;
  *Slots = GroupSlots(Stored, group);
  // Slots beyond the option's device count are dropped; a device listed only there is then
  // excluded as missing.
  if (Slots->size() > Option.LegacyDeviceCount) Slots->resize(Option.LegacyDeviceCount);
  return TRUE;
}

// Every enabled device of the legacy options in "BootOrder" order that is still unprioritized
// gets the next priority from First on.
VOID AssignRemainingPriorities(const BbsInfo &Info, UINT16 First) {
  const std::vector<UINT16> bootOrder = ReadStoredOrder(u"BootOrder");
  std::vector<UINT8> stored;
  if (bootOrder.empty() || !ReadVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, &stored, nullptr)) return;
  UINT16 next = First;
  for (UINT16 number : bootOrder) {
    const BootOptionRecord *option = FindBootOption(number);
    if (option == nullptr || !option->IsLegacy()) continue;
    std::vector<UINT16> slots;
    // One unreadable group ends the whole pass. Numbers given so far stay, and the options after
    // it get none.
    if (!StoredGroupSlots(stored, *option, &slots)) return;
    ExcludeMissingDevices(Info, *option, slots);
    for (UINT16 slot : slots) {
      // Only untouched entries are numbered, so the device that PutBbsDeviceFirst set to 0 is not
      // numbered again, nor is a slot that appears twice.
      if (slot < kEnabledLimit && slot < Info.BbsCount && Info.Bbs[slot].BootPriority == BBS_UNPRIORITIZED_ENTRY) {
        Info.Bbs[slot].BootPriority = next++;
      }
    }
  }
}

}  // namespace

// Next belongs to the caller and runs on across options: if the first option used 0 and 1, the
// next one starts at 2. A missing variable or bad group leaves both the table and Next as they
// were.
VOID AssignGroupPriorities(const BbsInfo &Info, UINT16 *Next, const BootOptionRecord &Option) {
  std::vector<UINT8> stored;
  std::vector<UINT16> slots;
  if (!ReadVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, &stored, nullptr)) return;
  if (!StoredGroupSlots(stored, Option, &slots)) return;
  ExcludeMissingDevices(Info, Option, slots);
  for (UINT16 slot : slots) {
    if (slot >= kEnabledLimit || slot >= Info.BbsCount) continue;
    const UINT16 priority = Info.Bbs[slot].BootPriority;
    if (priority == 0 || priority == BBS_DO_NOT_BOOT_FROM) continue;
    Info.Bbs[slot].BootPriority = (*Next)++;
  }
}

EFI_STATUS SetBbsPriorities(const BootOptionRecord &Option, const UINT16 *OrderTail, UINTN Count) {
  BbsInfo info;
  EFI_STATUS status = GetBbsInfo(&info);
  if (EFI_ERROR(status)) return status;
  // Old numbers must go first: an entry still at 0 from an earlier boot attempt would be passed
  // over by AssignGroupPriorities.
  ResetBbsPriorities(info);
  UINT16 next = 0;
  // Without an order tail only Option is numbered; with one, Option is not looked at and the Count
  // listed options are numbered in turn.
  if (OrderTail == nullptr) {
    if (Option.IsLegacy()) AssignGroupPriorities(info, &next, Option);
    return EFI_SUCCESS;
  }
  for (UINTN i = 0; i < Count; ++i) {
    const BootOptionRecord *entry = FindBootOption(OrderTail[i]);
    if (entry != nullptr && entry->IsLegacy()) AssignGroupPriorities(info, &next, *entry);
  }
  return EFI_SUCCESS;
}

EFI_STATUS PutBbsDeviceFirst(const BootOptionRecord &Option, UINT16 DeviceIndex) {
  BbsInfo info;
  EFI_STATUS status = GetBbsInfo(&info);
  if (EFI_ERROR(status)) return status;
  ResetBbsPriorities(info);
  if (DeviceIndex >= Option.LegacyDevices.size()) return EFI_INVALID_PARAMETER;
  SetPriority(info, Option.LegacyDevices[DeviceIndex].BbsIndex, 0);
  // Numbering starts at 1 because 0 was just given to the chosen device.
  AssignRemainingPriorities(info, 1);
  return EFI_SUCCESS;
}

}  // namespace vexo
