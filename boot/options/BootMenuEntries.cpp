// The boot-menu entry numbering over the boot list: names and the disabled tests.
#include <algorithm>

#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/legacy/LegacyGroups.h"

namespace vexo {
namespace {

// LegacyDevOrder group head: u32 BBS device type, u16 length (of the length word and the slots).
constexpr UINTN kGroupSlotsOffset = 6;

std::vector<UINT16> ToWords(const std::vector<UINT8> &Bytes) {
  std::vector<UINT16> words;
  for (UINTN i = 0; i + 1 < Bytes.size(); i += 2) words.push_back((UINT16)(Bytes[i] | (Bytes[i + 1] << 8)));
  return words;
}

// The options in walk order: list order, or the working "BootOrder" with its marker tail
// refilled by the options it lacks. FALSE when the working copy cannot be read.
BOOLEAN WalkOrder(BOOLEAN InBootOrder, std::vector<const BootOptionRecord *> *Out) {
  Out->clear();
  if (!InBootOrder) {
    for (const BootOptionRecord &record : gBootOptions.Boot) Out->push_back(&record);
    return TRUE;
  }
  std::vector<UINT8> bytes;
  if (!ReadWorkingCopy(kCacheBootOrder, &bytes)) return FALSE;
  std::vector<UINT16> order = ToWords(bytes);
  if (order.size() > gBootOptions.Boot.size()) order.resize(gBootOptions.Boot.size());
  auto marker = std::find(order.begin(), order.end(), gBootOptions.BootMarker);
  if (marker != order.end()) {
    std::vector<UINT16> head(order.begin(), marker);
    order = head;
    for (const BootOptionRecord &record : gBootOptions.Boot) {
      if (std::find(head.begin(), head.end(), record.OptionNumber) == head.end()) order.push_back(record.OptionNumber);
    }
  }
  for (UINT16 number : order) {
    const BootOptionRecord *record = FindBootOption(number);
    if (record == nullptr) break;  // an option the copy names that no longer exists ends the walk
    Out->push_back(record);
  }
  return TRUE;
}

// The option holding entry N in the walk, and the device position inside it.
const BootOptionRecord *EntryAt(const std::vector<const BootOptionRecord *> &Walk, UINT16 N, UINT16 *Position) {
  UINT32 first = 0;
  for (const BootOptionRecord *record : Walk) {
    const UINT32 count = record->MenuEntryCount();
    if (N < first + count) {
      *Position = (UINT16)(N - first);
      return record;
    }
    first += count;
  }
  return nullptr;
}

// Slot K of the option's group in the working "LegacyDevOrder"; FALSE when it is outside it.
BOOLEAN LegacySlot(const std::vector<UINT8> &Order, const BootOptionRecord &Record, UINT16 K, UINT16 *Slot) {
  const UINT64 offset = Record.LegacyGroupOffset + kGroupSlotsOffset + 2ull * K;
  if (offset + 2 > Order.size()) return FALSE;
  *Slot = (UINT16)(Order[offset] | (Order[offset + 1] << 8));
  return TRUE;
}

bool InWorkingBootOrder(UINT16 Number, BOOLEAN *Readable) {
  std::vector<UINT8> bytes;
  *Readable = ReadWorkingCopy(kCacheBootOrder, &bytes);
  const std::vector<UINT16> order = ToWords(bytes);
  return std::find(order.begin(), order.end(), Number) != order.end();
}

}  // namespace

UINT16 CountBootMenuEntries() {
  UINT32 count = 0;
  for (const BootOptionRecord &record : gBootOptions.Boot) count += record.MenuEntryCount();
  return (UINT16)std::min<UINT32>(count, 0xFFFF);
}

const BootOptionRecord *FindBootMenuEntry(UINT16 N, UINT16 *DevicePosition) {
  std::vector<const BootOptionRecord *> walk;
  WalkOrder(FALSE, &walk);
  UINT16 position = 0;
  const BootOptionRecord *record = EntryAt(walk, N, &position);
  if (DevicePosition != nullptr) *DevicePosition = position;
  return record;
}

const CHAR16 *GetBootOptionName(const BootOptionRecord *Record) {
  if (Record == nullptr) return nullptr;
  if (Record->IsLegacy()) {
    if (const CHAR16 *name = GetLegacyGroupName(*Record)) return name;
  }
  if (Record->IsLegacy() && !Record->LegacyDevices.empty()) return Record->LegacyDevices.front().Name.c_str();
  return Record->Description.c_str();
}

const CHAR16 *GetBootMenuEntryName(UINT16 N, UINT8, BOOLEAN InBootOrder) {
  std::vector<const BootOptionRecord *> walk;
  if (!WalkOrder(InBootOrder, &walk)) return nullptr;
  UINT16 position = 0;
  const BootOptionRecord *record = EntryAt(walk, N, &position);
  if (record == nullptr || record->IsHidden()) return nullptr;
  if (record->IsLegacy()) {
    return position < record->LegacyDevices.size() ? record->LegacyDevices[position].Name.c_str() : nullptr;
  }
  return record->Description.c_str();
}

BOOLEAN IsBootMenuEntryDisabled(UINT16 N, UINT8, BOOLEAN InBootOrder, BOOLEAN ByOrder) {
  std::vector<const BootOptionRecord *> walk;
  if (!WalkOrder(InBootOrder, &walk)) return TRUE;
  UINT16 position = 0;
  const BootOptionRecord *record = EntryAt(walk, N, &position);
  if (record == nullptr) return FALSE;

  BOOLEAN readable = TRUE;
  if (!record->IsLegacy()) {
    if (!ByOrder) return !record->IsActive();
    const bool listed = InWorkingBootOrder(record->OptionNumber, &readable);
    return !readable || !listed;
  }

  std::vector<UINT8> legacyOrder;
  if (!ReadWorkingCopy(kCacheLegacyDevOrder, &legacyOrder)) return TRUE;
  if (!ByOrder) {
    if (!record->IsActive()) return TRUE;
    UINT16 slot = 0;
    if (!LegacySlot(legacyOrder, *record, position, &slot)) return TRUE;
    return slot == gBootOptions.BootMarker;
  }
  const bool listed = InWorkingBootOrder(record->OptionNumber, &readable);
  if (!readable || !listed) return TRUE;
  if (position >= record->LegacyDevices.size()) return TRUE;
  const UINT16 bbsIndex = record->LegacyDevices[position].BbsIndex;
  for (UINT16 k = 0; k < record->LegacyDeviceCount; ++k) {
    UINT16 slot = 0;
    if (!LegacySlot(legacyOrder, *record, k, &slot)) break;
    if (slot == bbsIndex) return FALSE;
  }
  return TRUE;
}

}  // namespace vexo
