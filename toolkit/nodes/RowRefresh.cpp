/*
 * Re-evaluates the conditions and value texts of one row and its direct children, and finds the
 * list container within a page's tree. Nothing is redrawn here: a change is stored in the
 * descriptor and left as a dirty level on the node.
 */
#include "toolkit/nodes/RowRefresh.h"

#include "engine/core/Memory.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeWidgets.h"

#include <cstring>
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {
namespace {

BOOLEAN IsRowList(const LayoutNode *Node) {
  return HasDescriptor(Node->Descriptor) && Node->Descriptor->SubKind == kSubKindRowList;
}

// A node without a widget passes; one whose widget has no view does not.
BOOLEAN IsShownOrUnbuilt(const LayoutNode *Node) {
  const CView *view = Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
  return Node->Widget == nullptr || (view != nullptr && view->IsVisible());
}

VOID RaiseIfClean(LayoutNode *Node, UINT8 Level) {
  // A node already marked keeps its level, so a state change cannot replace a pending text or
  // value refresh.
  if (Node->DirtyLevel == kDirtyClean) Node->DirtyLevel = Level;
}

// Builds the child's value text again; a changed one replaces the cache and raises the child
// to a text refresh, an unchanged one-of value is refreshed whole.
VOID CompareValueText(LayoutNode *Child) {
  NodeDescriptor *d = Child->Descriptor;
  VOID *data = nullptr;
  UINT32 length = 0;
  BuildNodeDisplayText(d, &data, &length);
  // Two empty texts are equal whatever their pointers; memcmp runs only with both buffers present.
  const BOOLEAN same = length == d->TextLength && (length == 0 || (data != nullptr && d->TextCache != nullptr &&
                                                                   std::memcmp(data, d->TextCache, length) == 0));
  if (!same) {
    FreeAndClear(&d->TextCache);
    // The cache takes over the new buffer, so only the unchanged path below frees it.
    d->TextCache = (CHAR16 *)data;
    d->TextLength = length;
    if (Child->DirtyLevel < kDirtyText) Child->DirtyLevel = kDirtyText;
    return;
  }
  FreeAndClear(&data);
  if (Child->StyleId == kStyleOneOfValue) Child->DirtyLevel = kDirtyValue;
}

}  // namespace

VOID RefreshRowStates(LayoutNode *Row, BOOLEAN TextsToo) {
  if (Row == nullptr || !HasDescriptor(Row->Descriptor) || Row->Descriptor->SubKind != kSubKindRow) return;
  const UINT8 state = (UINT8)EvaluateNodeCondition(Row->Descriptor);
  if (state != Row->Descriptor->State) {
    Row->Descriptor->State = state;
    RaiseIfClean(Row, kDirtyState);
  }
  // Children are checked even when the row's own state held, as each has its own condition.
  for (LayoutNode *child = Row->FirstChild; child != nullptr; child = child->NextSibling) {
    NodeDescriptor *d = child->Descriptor;
    if (!HasDescriptor(d)) continue;
    const UINT8 childState = (UINT8)EvaluateNodeCondition(d);
    if (childState != d->State) {
      d->State = childState;
      RaiseIfClean(child, kDirtyState);
    }
    if (TextsToo || d->SubKind == kSubKindValue) CompareValueText(child);
  }
}

LayoutNode *FindFirstRowNode(LayoutNode *Node) {
  if (Node == nullptr) return nullptr;
  if (IsRowList(Node)) return Node;
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) {
    LayoutNode *found = FindFirstRowNode(child);
    // A hidden list is passed over and the search goes on with the next sibling; the node the
    // caller passes in is returned without this test.
    if (found != nullptr && IsShownOrUnbuilt(found)) return found;
  }
  return nullptr;
}

}  // namespace vexo::toolkit
