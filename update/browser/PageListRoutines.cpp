/*
 * Connects a page's list and label nodes to their content and asks for that content again when it
 * changes. BindPageList must run before the toolkit can call the page's list routine; the refresh
 * functions mark a node for later when it has no widget to update now.
 */
#include "update/browser/PageListRoutines.h"

#include "engine/core/Memory.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/view/Widget.h"

namespace vexo {

BOOLEAN BindPageList(toolkit::LayoutNode *Root, UINT32 StyleId, toolkit::StaticItemRoutine RowEvent,
                     toolkit::StaticItemRoutine GiveItems) {
  toolkit::LayoutNode *node = toolkit::FindNodeById(Root, StyleId);
  toolkit::StaticItemRoutines *routines = node != nullptr ? toolkit::StaticRoutinesOf(node->Descriptor) : nullptr;
  if (routines == nullptr) return FALSE;
  // The routines are stored as 64-bit integers, so the function pointers go through UINTN first.
  routines->ValueRoutine = (UINT64)(UINTN)RowEvent;
  routines->NotifyRoutine = (UINT64)(UINTN)GiveItems;
  return TRUE;
}

VOID RefillPageList(toolkit::LayoutNode *Node) {
  if (Node == nullptr) return;
  // Marked before the widget check, so a node without a widget still takes its rows at the next
  // refresh.
  Node->DirtyLevel |= toolkit::kDirtyValue;
  toolkit::CSetupItem *item = Node->Widget != nullptr ? Node->Widget->AsSetupItem() : nullptr;
  if (item == nullptr) return;
  toolkit::RefreshNodeValue(Node);
  // A new listing starts at its first row.
  auto *index = static_cast<UINT64 *>(AllocateZeroPool(sizeof(UINT64)));
  if (index != nullptr) item->SetData(index, sizeof(UINT64));
}

VOID RefreshPageLabel(toolkit::LayoutNode *Node) {
  if (Node == nullptr) return;
  if (Node->Widget == nullptr) {
    Node->DirtyLevel |= toolkit::kDirtyText;
    return;
  }
  toolkit::RefreshNodeText(Node);
}

}  // namespace vexo
