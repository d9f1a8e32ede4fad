// Merging a reordered subset back into a boot order by option number.
#include "boot/options/BootOrderMerge.h"

#include <algorithm>

namespace vexo::boot {
namespace {

UINTN Occurrences(const UINT16 *List, UINTN Count, UINT16 Entry) {
  return (UINTN)std::count(List, List + Count, Entry);
}

}  // namespace

EFI_STATUS MergeReorderedBootOrder(const UINT16 *Order, UINTN Count, const UINT16 *Reordered, UINTN ReorderedCount,
                                   UINT16 *Out) {
  if (Order == nullptr || Out == nullptr || (Reordered == nullptr && ReorderedCount != 0)) return EFI_INVALID_PARAMETER;
  if (ReorderedCount > Count) return EFI_INVALID_PARAMETER;
  for (UINTN i = 0; i < ReorderedCount; ++i) {
    if (Occurrences(Reordered, ReorderedCount, Reordered[i]) != 1) return EFI_INVALID_PARAMETER;
    if (Occurrences(Order, Count, Reordered[i]) != 1) return EFI_INVALID_PARAMETER;
  }
  if (Out != Order) std::copy(Order, Order + Count, Out);
  // Each slot is looked at before it is written, so Out may be Order.
  UINTN next = 0;
  for (UINTN i = 0; i < Count; ++i) {
    if (Occurrences(Reordered, ReorderedCount, Out[i]) == 1) Out[i] = Reordered[next++];
  }
  return EFI_SUCCESS;
}

BOOLEAN SameBootOrderEntries(const UINT16 *A, UINTN CountA, const UINT16 *B, UINTN CountB) {
  if (CountA != CountB || (CountA != 0 && (A == nullptr || B == nullptr))) return FALSE;
  for (UINTN i = 0; i < CountA; ++i) {
    if (Occurrences(A, CountA, A[i]) != 1 || Occurrences(B, CountB, A[i]) != 1) return FALSE;
  }
  return TRUE;
}

}  // namespace vexo::boot
