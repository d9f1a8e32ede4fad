// The setup's copy of "LegacyDevOrder" written back on save, and a default copy re-sorted to
// the stored boot order.
#include <cstring>

#include "boot/legacy/LegacyGroups.h"
#include "boot/options/BootOptionLists.h"
#include "engine/core/Events.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// Kept across resets, but not readable at runtime.
constexpr UINT32 kDisabledDevsAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// Compares with the variable as it is stored now, so it has to run before a write. A missing
// variable counts as changed, and so does an image shorter than the stored bytes, which also keeps
// memcmp inside the image.
VOID SignalWhenChanged(const std::vector<UINT8> &Image) {
  std::vector<UINT8> stored;
  const BOOLEAN exists = ReadVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, &stored, nullptr);
  const bool same = exists && Image.size() >= stored.size() &&
                    std::memcmp(stored.data(), Image.data(), stored.size()) == 0;
  if (!same) SignalProtocolNotify(&kLegacyOrderChangedGroup);
}

// Compares whole slot values, so 0xFF03 does not count as holding index 3.
bool SlotsHold(const std::vector<UINT16> &Slots, UINT16 Index) {
  for (UINT16 slot : Slots) {
    if (slot == Index) return true;
  }
  return false;
}

}  // namespace

// Builds two results from the same groups, both in boot order: image is the stored form, in which
// disabled slots name their device, and working keeps the markers for the setup.
EFI_STATUS WriteBackLegacyDevOrder(std::vector<UINT8> *Copy) {
  if (Copy == nullptr) return EFI_INVALID_PARAMETER;
  const std::vector<UINT16> bootOrder = ReadStoredOrder(u"BootOrder");
  if (bootOrder.empty()) return EFI_SUCCESS;

  BbsInfo info;
  // Without BBS data the slots are still stored; only the paths for "DisabledDevs" cannot be
  // looked up.
  const BOOLEAN haveBbs = !EFI_ERROR(GetBbsInfo(&info));
  std::vector<UINT8> image(Copy->size(), 0);
  std::vector<UINT8> working(Copy->size(), 0);
  std::vector<UINT8> disabledPaths;
  UINTN end = 0;
  for (UINT16 number : bootOrder) {
    // A number no longer in the list (an option deleted in this setup) is passed over, so the
    // groups of the options behind it are kept.
    BootOptionRecord *option = FindBootOption(number);
    if (option == nullptr || !option->IsLegacy()) continue;
    GroupView group;
    // The record's offset still points into the old *Copy here; it moves to the new place only
    // after the group has been copied.
    if (!ReadGroupAt(*Copy, (UINTN)option->LegacyGroupOffset, &group)) break;
    // Stops before a group would be written past the buffers, which are no larger than the old
    // copy.
    if (end + group.Bytes() > image.size()) break;
    const std::vector<UINT8> bytes = GroupBytes(*Copy, group);
    std::memcpy(image.data() + end, bytes.data(), bytes.size());
    std::memcpy(working.data() + end, bytes.data(), bytes.size());

    GroupView placed = group;
    placed.Offset = end;
    std::vector<UINT16> slots = GroupSlots(image, placed);
    // A device missing from the slots is a disabled one and takes the first marker left. With
    // devices 2, 5, 7 and slots {5, marker, marker} the image gets {5, 0xFF02, 0xFF07}. The local
    // slots change too, so the next device finds the next marker.
    for (const LegacyDeviceRecord &device : option->LegacyDevices) {
      if (SlotsHold(slots, device.BbsIndex)) continue;
      for (UINT16 k = 0; k < slots.size(); ++k) {
        if (slots[k] != gBootOptions.BootMarker) continue;
        slots[k] = (UINT16)(kDisabledSlot | device.BbsIndex);
        SetGroupSlot(&image, placed, k, slots[k]);
        const EFI_DEVICE_PATH_PROTOCOL *path =
            haveBbs && device.BbsIndex < info.BbsCount ? HandleDevicePath(BbsEntryHandle(info.Bbs[device.BbsIndex]))
                                                       : nullptr;
        const std::vector<UINT8> copy = DuplicateDevicePath(path);
        // The paths are packed one behind the other, as IsInDisabledDevs walks them. The list
        // starts empty on each save, so a device enabled again falls out of it.
        disabledPaths.insert(disabledPaths.end(), copy.begin(), copy.end());
        break;
      }
    }
    option->LegacyGroupOffset = end;
    end += group.Bytes();
  }

  *Copy = std::move(working);
  // Must come before the write below, or the image would be compared with itself.
  SignalWhenChanged(image);
  std::vector<UINT8> stored;
  UINT32 attributes = 0;
  // Read only for the attributes, so that the write keeps those the variable already has.
  ReadVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, &stored, &attributes);
  EFI_STATUS status = WriteVariableBytes(u"LegacyDevOrder", kLegacyDevOrderGuid, attributes, image);
  // Written even when the first write failed; the first error is then the one returned.
  const EFI_STATUS disabled =
      WriteVariableBytes(u"DisabledDevs", kBootManagerVariableGuid, kDisabledDevsAttributes, disabledPaths);
  // Deleting a "DisabledDevs" that does not exist is no failure.
  if (!EFI_ERROR(status) && EFI_ERROR(disabled) && !(disabledPaths.empty() && disabled == EFI_NOT_FOUND)) {
    status = disabled;
  }
  return status;
}

// Changes *Copy and the option records only; no variable is written here.
EFI_STATUS ReorderLegacyDevOrder(std::vector<UINT8> *Copy) {
  if (Copy == nullptr) return EFI_INVALID_PARAMETER;
  BbsInfo info;
  EFI_STATUS status = GetBbsInfo(&info);
  if (EFI_ERROR(status)) return status;
  const std::vector<UINT16> bootOrder = ReadStoredOrder(u"BootOrder");
  if (bootOrder.empty()) return EFI_SUCCESS;

  std::vector<GroupView> groups;
  if (!ReadAllGroups(*Copy, &groups)) return EFI_ABORTED;
  std::vector<UINT8> sorted;
  std::vector<std::pair<BootOptionRecord *, UINTN>> offsets;
  for (UINT16 number : bootOrder) {
    BootOptionRecord *option = FindBootOption(number);
    if (option == nullptr || !option->IsLegacy() || option->LegacyDevices.empty()) continue;
    const UINT16 type = OptionBbsType(*option);
    const UINT16 firstDevice = option->LegacyDevices.front().BbsIndex;
    for (const GroupView &group : groups) {
      // A group goes to an option when the type agrees and one of its slots is the option's first
      // device. Groups that no option claims are left out of the sorted copy.
      if (group.BbsType != type || !SlotsHold(GroupSlots(*Copy, group), firstDevice)) continue;
      offsets.emplace_back(option, sorted.size());
      const std::vector<UINT8> bytes = GroupBytes(*Copy, group);
      sorted.insert(sorted.end(), bytes.begin(), bytes.end());
      break;
    }
  }
  // These offsets count from the start of sorted, so they are applied together with the exchange
  // of *Copy.
  for (auto &[option, offset] : offsets) option->LegacyGroupOffset = offset;
  *Copy = std::move(sorted);
  SignalWhenChanged(*Copy);
  return EFI_SUCCESS;
}

}  // namespace vexo
