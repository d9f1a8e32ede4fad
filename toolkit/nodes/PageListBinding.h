// A fixed page's list box (sub-kind 0x10029): its rows come from the page. Whenever the node's
// value is built the toolkit asks the item's notify routine for them (the detail a PageListItems
// to fill); a chosen row (event 9, the detail a 32-bit index) and Escape (event 13, the detail
// -2) go to its value routine.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

inline constexpr UINT32 kSubKindPageList = 0x10029;

// What the notify routine fills in: the texts (still the page's) and their count.
struct PageListItems {
  CHAR16 *const *Texts;
  UINT64 Count;
};

// The option-list record of the rows the notify routine gives (at most 65535, the texts
// copied); null when it gives none or the record cannot be had.
VOID *PageListEntries(NodeDescriptor *Descriptor);

}  // namespace vexo::toolkit
