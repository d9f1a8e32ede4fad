// A page's list routine as the file-list pages write it: (row, items) with row -1 "give the
// items", -2 Escape and n "row n chosen"; and its binding to a list node of the toolkit's page
// lists (sub-kind 0x10029), whose value and notify routines call it.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/LayoutRecord.h"
#include "toolkit/nodes/PageListBinding.h"

namespace vexo {

inline constexpr INT64 kListGiveItems = -1;
inline constexpr INT64 kListEscape = -2;

// Items is set for row -1 only.
using PageListRoutine = EFI_STATUS (*)(INT64 Row, toolkit::PageListItems *Items);

// The node's value routine: Escape (detail -2) or the chosen row (detail a 32-bit index).
template <PageListRoutine Routine>
EFI_STATUS PageListRowEvent(toolkit::NodeDescriptor *, VOID *Detail) {
  if (Detail == (VOID *)(INTN)kListEscape) return Routine(kListEscape, nullptr);
  if (Detail == nullptr) return EFI_SUCCESS;
  return Routine((INT64) * static_cast<const UINT32 *>(Detail), nullptr);
}
// The node's notify routine: the items.
template <PageListRoutine Routine>
EFI_STATUS PageListGiveItems(toolkit::NodeDescriptor *, VOID *Detail) {
  return Routine(kListGiveItems, static_cast<toolkit::PageListItems *>(Detail));
}

// Puts the two routines of Routine into the routines block of the node with the style id.
// FALSE when the page has no such node or its block has no routines.
BOOLEAN BindPageList(toolkit::LayoutNode *Root, UINT32 StyleId, toolkit::StaticItemRoutine RowEvent,
                     toolkit::StaticItemRoutine GiveItems);
template <PageListRoutine Routine>
BOOLEAN BindPageList(toolkit::LayoutNode *Root, UINT32 StyleId) {
  return BindPageList(Root, StyleId, PageListRowEvent<Routine>, PageListGiveItems<Routine>);
}

// The node's rows taken again at the next refresh, with the first row selected.
VOID RefillPageList(toolkit::LayoutNode *Node);
// A label's string taken again (at the next refresh when the node has no widget yet).
VOID RefreshPageLabel(toolkit::LayoutNode *Node);

// A page root's key routine (its notify routine): the page's handler sets *Handled for the keys
// it took, which then go no further.
using PageKeyRoutine = EFI_STATUS (*)(UINT8 *Handled);
template <PageKeyRoutine Routine>
EFI_STATUS PageKeyEvent(toolkit::NodeDescriptor *, VOID *Detail) {
  UINT8 handled = 0;
  Routine(&handled);
  if (Detail != nullptr && handled != 0) *static_cast<UINT8 *>(Detail) = handled;
  return EFI_SUCCESS;
}

}  // namespace vexo
