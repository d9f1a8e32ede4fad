/*
 * Turns a choice made for one row of the boot or driver order into a complete new order.
 * ApplyEdit() reads the order from the working copy of the variable, lets EditOrder() rearrange it
 * and hands the bytes back; the working copy itself is not written.
 */
#include "engine/merge/OptionLists.h"

#include <algorithm>
#include <cstring>

#include "boot/options/BootOptionLists.h"
#include "engine/cache/VariableCache.h"

namespace vexo {

VOID EditOrder(std::vector<UINT16> &Order, UINTN Position, UINT16 Chosen, UINT16 Marker, UINTN OptionCount,
               const std::function<bool(UINT16)> &IsHidden) {
  if (Position >= Order.size()) return;
  const UINT16 current = Order[Position];
  if (Chosen == current) return;

  if (Chosen == Marker) {
    // Later visible entries move up; hidden ones stay where they are.
    UINTN write = Position;
    // Counts the hidden entries behind Position, whose slots the marker must not take.
    UINTN hidden = 0;
    for (UINTN k = Position + 1; k < Order.size(); ++k) {
      if (IsHidden(Order[k])) {
        ++hidden;
        continue;
      }
      Order[write] = Order[k];
      write = k;
    }
    // The marker goes just before the hidden tail. Disabling 1 in [1, 2, 3] with 3 hidden and a
    // count of 3 gives index 1, so [2, marker, 3]. An index outside the order falls back to the
    // last slot freed.
    const INTN at = (INTN)OptionCount - 1 - (INTN)hidden;
    Order[at >= 0 && (UINTN)at < Order.size() ? (UINTN)at : write] = Marker;
    return;
  }

  auto held = std::find(Order.begin(), Order.end(), Chosen);
  if (current == Marker) {
    // A newly enabled option fills the first marker, not necessarily the chosen row, so no gap
    // opens: 5 picked for the last row of [1, marker, marker] gives [1, 5, marker].
    if (held == Order.end()) {
      *std::find(Order.begin(), Order.end(), Marker) = Chosen;
      return;
    }
    auto marker = std::find(held, Order.end(), Marker);
    if (marker == Order.end()) {
      // Chosen stands after every marker: the two swap places.
      *held = Marker;
      Order[Position] = Chosen;
      return;
    }
    // Chosen moves to the end of the enabled run: 1 picked for the last row of [1, 2, 3, marker]
    // gives [2, 3, 1, marker].
    std::rotate(held, held + 1, marker);
    *(marker - 1) = Chosen;
    return;
  }

  // The two options trade places, so 3 picked for row 0 of [1, 2, 3] gives [3, 2, 1]. If Chosen
  // was not in the order, the current option drops out.
  Order[Position] = Chosen;
  for (UINTN k = 0; k < Order.size(); ++k) {
    if (k != Position && Order[k] == Chosen) {
      Order[k] = current;
      break;
    }
  }
}

namespace {

EFI_STATUS ApplyEdit(UINTN VariableIndex, const std::vector<BootOptionRecord> &List, UINT16 Marker, UINT16 Chosen,
                     UINT32 *Offset, UINT32 *Width, std::vector<UINT8> *NewValue) {
  if (Offset == nullptr || Width == nullptr || NewValue == nullptr) return EFI_INVALID_PARAMETER;
  const VariableCacheEntry *working = gVariableCache.Working ? &gVariableCache.Working[VariableIndex] : nullptr;
  if (working == nullptr || working->Bytes == nullptr) return EFI_NOT_FOUND;
  std::vector<UINT16> order(std::min<UINTN>(working->Size, *Width) / 2);
  if (!order.empty()) std::memcpy(order.data(), working->Bytes, order.size() * 2);
  auto hidden = [&](UINT16 number) {
    return std::any_of(List.begin(), List.end(),
                       [&](const BootOptionRecord &r) { return r.OptionNumber == number && r.IsHidden(); });
  };
  // The byte offset becomes a row, 4 being row 2. A row past the end leaves the order as read,
  // still with success.
  EditOrder(order, *Offset / 2, Chosen, Marker, List.size(), hidden);
  NewValue->assign((const UINT8 *)order.data(), (const UINT8 *)(order.data() + order.size()));
  *Offset = 0;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ApplyBootOrderEdit(UINT16 Chosen, UINT32 *Offset, UINT32 *Width, std::vector<UINT8> *NewValue) {
  return ApplyEdit(kBootOrderVariableIndex, gBootOptions.Boot, gBootOptions.BootMarker, Chosen, Offset, Width,
                   NewValue);
}

EFI_STATUS ApplyDriverOrderEdit(UINT16 Chosen, UINT32 *Offset, UINT32 *Width, std::vector<UINT8> *NewValue) {
  return ApplyEdit(kDriverOrderVariableIndex, gBootOptions.Driver, gBootOptions.DriverMarker, Chosen, Offset, Width,
                   NewValue);
}

}  // namespace vexo
