/*
 * Finds the layout node behind a view by walking the shown tree depth first and comparing each
 * widget's view with the one asked for. Only the tree at Pages.ShownRoot is searched.
 */
#include "toolkit/nodes/NodeLookup.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {
namespace {

const LayoutNode *FindBoundNode(const LayoutNode *Node, const CView *View) {
  if (Node == nullptr) return nullptr;
  if (Node->Widget != nullptr && Node->Widget->GetView() == View) return Node;
  for (const LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) {
    if (const LayoutNode *found = FindBoundNode(child, View)) return found;
  }
  return nullptr;
}

}  // namespace

BOOLEAN FindBoundNodeStyleId(const CView *View, UINT32 *StyleId) {
  if (View == nullptr) return FALSE;
  const LayoutNode *node = FindBoundNode(gToolkit.Pages.ShownRoot, View);
  if (node == nullptr) return FALSE;
  // StyleId may be null to ask only whether a node exists; without a match it is left unchanged.
  if (StyleId != nullptr) *StyleId = node->StyleId;
  return TRUE;
}

}  // namespace vexo::toolkit
