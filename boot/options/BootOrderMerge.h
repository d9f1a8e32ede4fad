// A boot order edited through a list that shows only some of its entries (the boot page and
// the dashboard leave out hidden options and 0xFFFF placeholders): the shown entries take
// their new order in the slots they held, every other entry keeps its place.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::boot {

// Out (Count entries) becomes Order with the entries that Reordered names put into the slots
// those entries held, in Reordered's order. Reordered must name distinct entries that each
// occur exactly once in Order; otherwise EFI_INVALID_PARAMETER and Out is untouched. Out may
// be Order itself.
EFI_STATUS MergeReorderedBootOrder(const UINT16 *Order, UINTN Count, const UINT16 *Reordered, UINTN ReorderedCount,
                                   UINT16 *Out);

// TRUE when both orders hold the same entries, each exactly once in each.
BOOLEAN SameBootOrderEntries(const UINT16 *A, UINTN CountA, const UINT16 *B, UINTN CountB);

}  // namespace vexo::boot
