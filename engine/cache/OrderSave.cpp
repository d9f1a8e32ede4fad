// The save of "BootOrder" and "DriverOrder" together with the active bits of the options they
// govern; disabled positions are filled with the inactive options so each option stays listed.
#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "boot/options/BootOptionLists.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

constexpr UINT32 kOrderAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                    EFI_VARIABLE_RUNTIME_ACCESS;

struct OrderKind {
  UINT32 Index;
  std::vector<BootOptionRecord> &List;
  UINT16 Marker;
  const CHAR16 *OptionFormat;
  const CHAR16 *OrderName;
  bool SignalChange;
};

VOID OptionName(const CHAR16 *Prefix, UINT16 Number, CHAR16 (&Name)[16]) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  UINTN n = 0;
  for (; Prefix[n] != 0 && n < 11; ++n) Name[n] = Prefix[n];
  for (int shift = 12; shift >= 0; shift -= 4) Name[n++] = kDigits[(Number >> shift) & 0xF];
  Name[n] = 0;
}

EFI_STATUS SaveOrder(const OrderKind &Kind) {
  if (gRT == nullptr) return EFI_NOT_READY;
  std::vector<BootOptionRecord> &list = Kind.List;
  // Without an option list nothing is known about the options: the stored order stays.
  if (list.empty()) return EFI_SUCCESS;
  const VariableCacheEntry &entry = gVariableCache.Working[Kind.Index];
  const UINTN n = list.size();
  // Positions past a short working order count as disabled.
  std::vector<UINT16> order(n, Kind.Marker);
  std::memcpy(order.data(), entry.Bytes, std::min(entry.Size / 2, n) * 2);

  for (BootOptionRecord &option : list) {
    if (!option.IsHidden()) option.Attributes &= ~LOAD_OPTION_ACTIVE;
  }
  for (UINT16 number : order) {
    if (number == Kind.Marker) continue;
    for (BootOptionRecord &option : list) {
      if (option.OptionNumber == number && !option.IsHidden()) option.Attributes |= LOAD_OPTION_ACTIVE;
    }
  }

  EFI_STATUS result = EFI_SUCCESS;
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  for (const BootOptionRecord &option : list) {
    CHAR16 name[16];
    OptionName(Kind.OptionFormat, option.OptionNumber, name);
    UINTN size = 0;
    auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(name, &global, nullptr, &size));
    if (bytes == nullptr || size < sizeof(UINT32)) {
      FreeAndClear(&bytes);
      continue;
    }
    // An option whose active bit stays as stored is not written again.
    if (std::memcmp(bytes, &option.Attributes, sizeof(UINT32)) == 0) {
      FreeAndClear(&bytes);
      continue;
    }
    std::memcpy(bytes, &option.Attributes, sizeof(UINT32));
    const EFI_STATUS status = gRT->SetVariable(name, &global, kOrderAttributes, size, bytes);
    if (EFI_ERROR(status) && !EFI_ERROR(result)) result = status;
    FreeAndClear(&bytes);
  }

  UINTN next = 0;
  for (UINT16 &number : order) {
    if (number != Kind.Marker) continue;
    while (next < n && (list[next].IsActive() || list[next].IsHidden())) ++next;
    if (next == n) break;
    number = list[next++].OptionNumber;
  }

  UINTN size = 0;
  auto *stored = static_cast<UINT8 *>(ReadVariableAlloc(Kind.OrderName, &global, nullptr, &size));
  const bool changed = stored == nullptr || size != 2 * n || std::memcmp(stored, order.data(), size) != 0;
  FreeAndClear(&stored);
  // An order that stays as stored is not written again.
  if (!changed) return result;
  if (Kind.SignalChange) SignalProtocolNotify(&kBootOrderChangedGroup);
  const EFI_STATUS status =
      gRT->SetVariable(const_cast<CHAR16 *>(Kind.OrderName), &global, kOrderAttributes, 2 * n, order.data());
  return EFI_ERROR(status) ? status : result;
}

}  // namespace

EFI_STATUS SaveBootOrder() {
  return SaveOrder({kBootOrderIndex, gBootOptions.Boot, gBootOptions.BootMarker, u"Boot", u"BootOrder", true});
}

EFI_STATUS SaveDriverOrder() {
  return SaveOrder({kDriverOrderIndex, gBootOptions.Driver, gBootOptions.DriverMarker, u"Driver", u"DriverOrder",
                    false});
}

}  // namespace vexo
