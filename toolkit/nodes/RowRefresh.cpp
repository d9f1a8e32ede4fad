#include "toolkit/nodes/RowRefresh.h"

#include "toolkit/nodes/EngineRows.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {
namespace {

BOOLEAN IsRowList(const LayoutNode *Node) {
  return HasDescriptor(Node->Descriptor) && Node->Descriptor->SubKind == kSubKindRowList;
}

BOOLEAN IsShownOrUnbuilt(const LayoutNode *Node) {
  const CView *view = Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
  return Node->Widget == nullptr || (view != nullptr && view->IsVisible());
}

}  // namespace

LayoutNode *FindFirstRowNode(LayoutNode *Node) {
  if (Node == nullptr) return nullptr;
  if (IsRowList(Node)) return Node;
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) {
    LayoutNode *found = FindFirstRowNode(child);
    if (found != nullptr && IsShownOrUnbuilt(found)) return found;
  }
  return nullptr;
}

}  // namespace vexo::toolkit
