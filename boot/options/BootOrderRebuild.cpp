// "BootOrder" and "DriverOrder" rebuilt from the lists, and the option counts written beside them.
#include <uefi/GlobalVariable.h>

#include <algorithm>
#include <set>

#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

// GUID under which RebuildDriverOrder stores the driver count; the orders themselves stay under
// the global variable GUID.
constexpr EFI_GUID kDriverManagerGuid = {0xc0b4fb05, 0x15e5, 0x4588, {0x9f, 0xe9, 0xb3, 0xd3, 0x9c, 0x06, 0x77, 0x15}};
constexpr UINT32 kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

const BootOptionRecord *FindIn(const std::vector<BootOptionRecord> &List, UINT16 Number) {
  for (const BootOptionRecord &record : List) {
    if (record.OptionNumber == Number) return &record;
  }
  return nullptr;
}

// Stored active entries once each, then the other active options, then the inactive ones.
std::vector<UINT16> RebuildOrder(const std::vector<BootOptionRecord> &List, const std::vector<UINT16> &Stored) {
  std::vector<UINT16> order;
  order.reserve(List.size());
  // Holds the numbers already placed. The second member of insert's result is true only for a new
  // number, so one repeated in Stored or List enters the order once.
  std::set<UINT16> taken;
  // With options 1 and 3 active, 2 inactive and Stored {3, 7, 2, 3}, this loop keeps only 3: 7 has
  // no record, 2 is inactive and the second 3 is taken. The next loop adds 1 and the last adds 2,
  // giving {3, 1, 2}.
  for (UINT16 number : Stored) {
    const BootOptionRecord *record = FindIn(List, number);
    if (record != nullptr && record->IsActive() && taken.insert(number).second) order.push_back(number);
  }
  for (const BootOptionRecord &record : List) {
    const bool inStored = std::find(Stored.begin(), Stored.end(), record.OptionNumber) != Stored.end();
    if (record.IsActive() && !inStored && taken.insert(record.OptionNumber).second) order.push_back(record.OptionNumber);
  }
  for (const BootOptionRecord &record : List) {
    if (!record.IsActive() && taken.insert(record.OptionNumber).second) order.push_back(record.OptionNumber);
  }
  return order;
}

// An empty Order gives a data size of 0, which makes SetVariable delete the variable instead of
// storing an empty one.
VOID WriteOrder(const CHAR16 *Name, const std::vector<UINT16> &Order) {
  gRT->SetVariable(const_cast<CHAR16 *>(Name), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), kOrderAttributes,
                   Order.size() * sizeof(UINT16), const_cast<UINT16 *>(Order.data()));
}

// Without the non-volatile and runtime attributes the count lasts only for this boot and is hidden
// from the running operating system, unlike the orders.
VOID WriteCount(const CHAR16 *Name, const EFI_GUID &Guid, UINT16 Count) {
  gRT->SetVariable(const_cast<CHAR16 *>(Name), const_cast<EFI_GUID *>(&Guid), EFI_VARIABLE_BOOTSERVICE_ACCESS,
                   sizeof(Count), &Count);
}

}  // namespace

std::vector<UINT16> ReadStoredOrder(const CHAR16 *Name) {
  UINTN size = 0;
  UINT8 *data = static_cast<UINT8 *>(ReadVariableAlloc(Name, &EFI_GLOBAL_VARIABLE, nullptr, &size));
  std::vector<UINT16> order;
  if (data == nullptr) return order;
  // The low byte comes first, so the bytes 03 00 are option 3. An odd byte at the end is ignored:
  // 5 bytes give two entries.
  for (UINTN offset = 0; offset + sizeof(UINT16) <= size; offset += sizeof(UINT16)) {
    order.push_back((UINT16)(data[offset] | (data[offset + 1] << 8)));
  }
  FreeAndClear(&data);
  return order;
}

VOID MoveHiddenOptionsLast(OptionListKind Kind, UINT16 *Order, UINTN Count) {
  if (Order == nullptr || Count < 2) return;
  // A number without a record counts as visible. The lookup goes to the global lists, so they must
  // be filled before this runs.
  auto hidden = [Kind](UINT16 number) {
    const BootOptionRecord *record = Kind == OptionListKind::Boot ? FindBootOption(number) : FindDriverOption(number);
    return record != nullptr && record->IsHidden();
  };
  // Each hidden entry is swapped with the next visible one, so visible entries keep their relative
  // order while hidden ones may change theirs: {H1, H2, A} becomes {A, H2, H1}.
  for (UINTN i = 0; i + 1 < Count; ++i) {
    if (!hidden(Order[i])) continue;
    for (UINTN j = i + 1; j < Count; ++j) {
      if (!hidden(Order[j])) {
        std::swap(Order[i], Order[j]);
        break;
      }
    }
  }
}

// Needs the enumerated boot list, because stored numbers without a record drop out of the
// rewritten order.
VOID RebuildBootOrder() {
  std::vector<UINT16> order = RebuildOrder(gBootOptions.Boot, ReadStoredOrder(u"BootOrder"));
  MoveHiddenOptionsLast(OptionListKind::Boot, order.data(), order.size());
  WriteOrder(u"BootOrder", order);
  RebuildLegacyDevOrder();
  // The copies are refreshed after the order is written and the legacy device order rebuilt, so
  // that they do not keep the earlier contents.
  RefreshWorkingCopy(kCacheBootOrder);
  RefreshWorkingCopy(kCacheLegacyDevOrder);
  WriteCount(u"BootManager", kBootManagerVariableGuid, (UINT16)gBootOptions.Boot.size());
  WriteCount(u"BootNowCount", kBootNowCountGuid, CountBootMenuEntries());
}

VOID RebuildDriverOrder() {
  std::vector<UINT16> order = RebuildOrder(gBootOptions.Driver, ReadStoredOrder(u"DriverOrder"));
  MoveHiddenOptionsLast(OptionListKind::Driver, order.data(), order.size());
  WriteOrder(u"DriverOrder", order);
  WriteCount(u"DriverManager", kDriverManagerGuid, (UINT16)gBootOptions.Driver.size());
  RefreshWorkingCopy(kCacheDriverOrder);
}

}  // namespace vexo
