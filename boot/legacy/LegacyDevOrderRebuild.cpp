// "LegacyDevOrder" rebuilt from the boot list and the BBS table when the boot order is rebuilt.
#include <uefi/GlobalVariable.h>

#include <cstring>

#include "boot/legacy/LegacyDeviceNames.h"
#include "boot/legacy/LegacyGroups.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// Without the non-volatile flag the two counters last only until the next reset.
constexpr UINT32 kVolatileAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS;

// Stores the value low byte first: 0x0102 becomes the bytes 02 01.
EFI_STATUS WriteCounter(const CHAR16 *Name, UINT16 Value) {
  std::vector<UINT8> bytes{(UINT8)Value, (UINT8)(Value >> 8)};
  return WriteVariableBytes(Name, kLegacyDevOrderGuid, kVolatileAttributes, bytes);
}

// Disabled slots come back when the device is no longer listed as disabled (always for
// embedded network devices), then stand behind the enabled ones.
VOID RepairGroupSlots(const BbsInfo &Info, UINT32 Type, std::vector<UINT16> *Slots) {
  for (UINT16 &slot : *Slots) {
    if ((slot & 0xFF00) != kDisabledSlot) continue;
    const UINT16 index = slot & 0xFF;
    // Turns 0xFF03 into plain 3. The range test has to stand before the table lookup; an index
    // beyond the table also becomes plain, without asking the disabled list.
    if (Type == BBS_TYPE_EMBEDDED_NETWORK || index >= Info.BbsCount || !IsInDisabledDevs(Info.Bbs[index])) {
      slot = index;
    }
  }
  auto disabled = [](UINT16 slot) { return (slot & 0xFF00) == kDisabledSlot; };
  // Each disabled slot trades places with the next enabled one behind it. The enabled slots keep
  // their order, the disabled ones may not: {0xFF01, 0xFF02, 3} ends as {3, 0xFF02, 0xFF01}.
  for (UINTN i = 0; i < Slots->size(); ++i) {
    if (!disabled((*Slots)[i])) continue;
    for (UINTN j = i + 1; j < Slots->size(); ++j) {
      if (!disabled((*Slots)[j])) {
        std::swap((*Slots)[i], (*Slots)[j]);
        break;
      }
    }
  }
}

// Length counts itself and the slots, so the group takes 4 + Length bytes: two slots give Length 6
// and 10 bytes. The slots must fit in Length - 2 bytes, or the second copy runs past the buffer.
std::vector<UINT8> MakeGroup(UINT32 Type, UINT16 Length, const std::vector<UINT16> &Slots) {
  std::vector<UINT8> bytes(sizeof(LegacyDevOrderGroup) + Length - sizeof(UINT16), 0);
  const LegacyDevOrderGroup head{Type, Length};
  std::memcpy(bytes.data(), &head, sizeof(head));
  std::memcpy(bytes.data() + sizeof(head), Slots.data(), Slots.size() * sizeof(UINT16));
  return bytes;
}

}  // namespace

// The type follows the node's 4-byte header, low byte first.
UINT16 OptionBbsType(const BootOptionRecord &Option) {
  if (Option.DevicePath.size() < sizeof(EFI_DEVICE_PATH_PROTOCOL) + sizeof(UINT16)) return 0;
  return (UINT16)(Option.DevicePath[4] | (Option.DevicePath[5] << 8));
}

BOOLEAN LegacyGroupMatchesOption(const BootOptionRecord &Option, const GroupView &, EFI_HANDLE Handle) {
  const UINTN listSize = Option.DevicePath.size();
  const UINTN first = DevicePathSize(Option.Path(), listSize);
  // With no second path to compare, the type alone decides, and RebuildLegacyDevOrder has matched
  // that before the call.
  if (first == 0 || first >= listSize) return TRUE;
  const EFI_DEVICE_PATH_PROTOCOL *devicePath = HandleDevicePath(Handle);
  if (devicePath == nullptr) return TRUE;
  std::vector<UINT8> second(Option.DevicePath.begin() + first, Option.DevicePath.end());
  if (!IsDevicePathValid(second.data(), second.size())) return FALSE;
  return DevicePathEqual(AsDevicePath(second), devicePath) ? TRUE : FALSE;
}

BOOLEAN IsInDisabledDevs(const BBS_TABLE &Entry) {
  const EFI_DEVICE_PATH_PROTOCOL *path = HandleDevicePath(BbsEntryHandle(Entry));
  // A device that cannot be looked up counts as disabled, so RepairGroupSlots leaves its slot
  // disabled unless the group is embedded network.
  if (path == nullptr) return TRUE;
  std::vector<UINT8> listed;
  if (!ReadVariableBytes(u"DisabledDevs", kBootManagerVariableGuid, &listed, nullptr)) return FALSE;
  UINTN offset = 0;
  while (offset < listed.size()) {
    const auto *candidate = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(listed.data() + offset);
    const UINTN size = DevicePathSize(candidate, listed.size() - offset);
    // A size of 0 would leave offset where it is and loop forever.
    if (size == 0) break;
    if (DevicePathEqual(candidate, path)) return TRUE;
    offset += size;
  }
  return FALSE;
}

// Walks "BootOrder" and gives each legacy option the first unused stored group that fits it, so
// the new variable holds the groups in boot order. Legacy options without a group and numbers
// without an option drop out of "BootOrder". The walk changes only local copies, so a bad group
// can end it with nothing written.
EFI_STATUS RebuildLegacyDevOrder() {
  BbsInfo info;
  EFI_STATUS status = GetBbsInfo(&info);
  if (EFI_ERROR(status)) return status;

  std::vector<UINT8> old;
  UINT32 attributes = 0;
  // Without stored groups there is nothing to rebuild: the counters go to 0 and "BootOrder" stays
  // as it is.
  if (!ReadVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, &old, &attributes)) {
    status = WriteCounter(u"LegacyDev", 0);
    if (EFI_ERROR(status)) return status;
    return WriteCounter(u"LegacyGroup", 0);
  }
  const std::vector<UINT16> bootOrder = ReadStoredOrder(u"BootOrder");

  std::vector<UINT8> groups;
  std::vector<UINT16> order;
  struct Taken {
    BootOptionRecord *Option;
    UINTN Offset;
    std::vector<UINT16> Slots;
  };
  std::vector<Taken> taken;
  for (UINT16 number : bootOrder) {
    BootOptionRecord *option = FindBootOption(number);
    if (option == nullptr) continue;
    if (!option->IsLegacy()) {
      order.push_back(number);
      continue;
    }
    const UINT16 type = OptionBbsType(*option);
    UINTN offset = 0;
    while (offset + sizeof(LegacyDevOrderGroup) <= old.size()) {
      GroupView group;
      if (!ReadGroupAt(old, offset, &group)) return EFI_VOLUME_CORRUPTED;
      // Advancing before the tests lets each continue below go on to the next group.
      offset += group.Bytes();
      if (group.SlotCount == 0 || group.BbsType != type) continue;
      // The low byte is the BBS index whether the slot is enabled or disabled: 3 and 0xFF03 both
      // give 3.
      const UINT16 first = GroupSlot(old, group, 0) & 0xFF;
      const EFI_HANDLE handle = first < info.BbsCount ? BbsEntryHandle(info.Bbs[first]) : nullptr;
      if (!LegacyGroupMatchesOption(*option, group, handle)) continue;

      std::vector<UINT16> slots = GroupSlots(old, group);
      RepairGroupSlots(info, group.BbsType, &slots);
      // groups.size() is this group's offset in the new variable, so it must be taken before the
      // bytes are appended.
      taken.push_back({option, groups.size(), slots});
      std::vector<UINT8> bytes = MakeGroup(group.BbsType, group.Length, slots);
      groups.insert(groups.end(), bytes.begin(), bytes.end());
      order.push_back(number);
      // The kept Length lets later walks step over the used group, while the changed type sends a
      // second option of the same BBS type on to the next group.
      const LegacyDevOrderGroup used{kTakenGroupType, group.Length};
      std::memcpy(old.data() + group.Offset, &used, sizeof(used));
      break;
    }
  }

  // Only a rebuild that read every group it needed and stored them changes the records, so
  // they never point into groups the variable does not hold.
  status = WriteVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, attributes, groups);
  if (EFI_ERROR(status)) return status;
  for (Taken &t : taken) {
    t.Option->LegacyGroupOffset = t.Offset;
    t.Option->LegacyDeviceCount = (UINT16)t.Slots.size();
    t.Option->LegacyDevices.clear();
    for (UINT16 slot : t.Slots) {
      const UINT16 index = slot & 0xFF;
      t.Option->LegacyDevices.push_back({index, BuildLegacyDeviceName(info, index)});
    }
  }
  std::vector<UINT8> orderBytes(order.size() * sizeof(UINT16));
  if (!order.empty()) std::memcpy(orderBytes.data(), order.data(), orderBytes.size());
  status = WriteVariableBytes(u"BootOrder", EFI_GLOBAL_VARIABLE, kLegacyOrderAttributes, orderBytes);
  if (EFI_ERROR(status)) return status;
  status = WriteCounter(u"LegacyDev", (UINT16)taken.size());
  if (EFI_ERROR(status)) return status;
  return WriteCounter(u"LegacyGroup", 0);
}

}  // namespace vexo
