// CTreeNodeContainer: the tree order, the keys, the focus that keeps the header in view and the
// messages of its rows and pages.
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/repaint/Invalidation.h"
#include "widgets/ContainerMessages.h"
#include "widgets/TreeNodeContainer.h"
#include "widgets/VerticalListContainer.h"

namespace vexo::widgets {

using namespace toolkit;

// Tree order.

CTreeNodeContainer *CTreeNodeContainer::Walkable(CView *view) {
  // Puts the nodes in a depth-first order and moves the focus along it. A key picks its target
  // through PreviousTreeNode or NextTreeNode, FocusNode hands over the focus and flushes the
  // deferred listeners, and OnFocusGained scrolls the enclosing list until the header is in view.
  // The page walks repeat that single step and read the list's position after each one, so they
  // depend on the flush. Navigation messages from rows end in the same key handler.
  CTreeNodeContainer *node = FromView(view);
  if (node == nullptr || view->GetHeight() == 0 || !view->IsVisible() || node->IsHiddenForGood()) return nullptr;
  return node;
}

CTreeNodeContainer *CTreeNodeContainer::FirstRow() const {
  if (childArea_ == nullptr || childArea_->GetFirstChild() == nullptr) return nullptr;
  // The header, as first child, is skipped; hidden rows and rows without height are passed over by
  // Walkable.
  for (CView *row = childArea_->GetFirstChild()->GetNextSibling(); row != nullptr; row = row->GetNextSibling()) {
    if (CTreeNodeContainer *node = Walkable(row)) return node;
  }
  return nullptr;
}

// The walk is bounded by the depth of the view tree: each step goes one level down.
CTreeNodeContainer *CTreeNodeContainer::DeepestLast() {
  // Finds the node shown lowest inside this one. If A is expanded with rows A1 and A2, and A2 is
  // expanded with the single row A2a, the walk goes A, A2, A2a.
  CTreeNodeContainer *node = this;
  while (node->IsExpanded() && node->IsExpandable() && node->childArea_ != nullptr) {
    CTreeNodeContainer *last = nullptr;
    // Runs backwards and stops at the first child, which is the header.
    for (CView *row = node->childArea_->GetLastChild(); row != nullptr && row != node->childArea_->GetFirstChild();
         row = row->GetPreviousSibling()) {
      if ((last = Walkable(row)) != nullptr) break;
    }
    // An expanded node without a walkable row counts as its own last node.
    if (last == nullptr) break;
    node = last;
  }
  return node;
}

// The node just above is the lowest one shown inside the nearest earlier sibling or, without such
// a sibling, the parent. The parent's header is also an earlier sibling view, but it is no tree
// node and drops out in Walkable.
CTreeNodeContainer *CTreeNodeContainer::PreviousTreeNode() const {
  if (GetView() == nullptr) return nullptr;
  for (CView *sibling = GetView()->GetPreviousSibling(); sibling != nullptr; sibling = sibling->GetPreviousSibling()) {
    if (CTreeNodeContainer *node = Walkable(sibling)) return node->DeepestLast();
  }
  return ParentNode();
}

CTreeNodeContainer *CTreeNodeContainer::NextTreeNode() const {
  if (IsExpanded() && IsExpandable()) {
    if (CTreeNodeContainer *first = FirstRow()) return first;
  }
  // With no row to enter, the search takes the next sibling, then the parent's next sibling, and
  // so on up. For A with rows A1 and A2 followed by B, the step from A2 finds no sibling, climbs
  // to A and gives B.
  for (const CTreeNodeContainer *from = this; from != nullptr; from = from->ParentNode()) {
    if (from->GetView() == nullptr) return nullptr;
    for (CView *sibling = from->GetView()->GetNextSibling(); sibling != nullptr; sibling = sibling->GetNextSibling()) {
      if (CTreeNodeContainer *node = Walkable(sibling)) return node;
    }
  }
  return nullptr;
}

CVerticalListContainer *CTreeNodeContainer::EnclosingList() const {
  for (CView *up = GetView() != nullptr ? GetView()->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    CWidget *widget = up->GetDelegate();
    // The nearest list wins. The identity test is what allows the cast, as in FromView.
    if (widget != nullptr && widget->Identity() == &CVerticalListContainer::kClass) {
      return static_cast<CVerticalListContainer *>(widget);
    }
  }
  return nullptr;
}

// Focus.

void CTreeNodeContainer::OnFocusGained() {
  // The base class handles the focus even when no list surrounds the node; only the scrolling is
  // left out then.
  CSetupItem::OnFocusGained();
  CView *view = GetView();
  CVerticalListContainer *list = EnclosingList();
  if (view == nullptr || list == nullptr) return;
  CView *frame = list->GetItemContentView();
  CView *scrolled = list->GetContentView();
  if (frame == nullptr || scrolled == nullptr) return;
  const INT32 top = view->GetAbsoluteY();
  const INT32 frameTop = frame->GetAbsoluteY(), frameBottom = frameTop + frame->GetHeight();
  // Only the header line has to fit, not the rows below it. With a frame from 100 to 500 and a
  // header at 490, the line ends at 513 and the content moves up by 13.
  if (frameBottom < top + kTreeHeaderHeight) {
    scrolled->SetY(scrolled->GetY() + frameBottom - (top + kTreeHeaderHeight));
  } else if (top < frameTop) {
    scrolled->SetY(scrolled->GetY() + frameTop - top);
  }
  view->InvalidateContent();
}

void CTreeNodeContainer::OnFocusLost() {
  CSetupItem::OnFocusLost();
  if (GetView() != nullptr) GetView()->InvalidateContent();
}

void CTreeNodeContainer::FocusNode(CTreeNodeContainer *node) {
  // At either end of the tree there is no target, and the focus stays where it is.
  if (node == nullptr) return;
  FocusViewInListeners(GetGuiManager(), node->GetView());
  // The deferred listeners run at once so that the list has scrolled before the next step.
  FlushInvalidationList();
}

// Every node of the tree this node belongs to (its top node and everything under it), as the
// bound of the page walks.
UINTN CTreeNodeContainer::CountTreeNodes() const {
  const CView *top = GetView();
  // Ends at the top node, whose parent is the root of the count, so its sibling nodes and their
  // descendants are counted too. Hidden nodes count as well, which only makes the bound larger.
  for (const CTreeNodeContainer *up = ParentNode(); up != nullptr; up = up->ParentNode()) top = up->GetView();
  if (top == nullptr || top->GetParent() == nullptr) return 0;
  UINTN count = 0;
  // Depth-first over the list's content: the views are a tree, so each is visited once.
  const CView *root = top->GetParent();
  for (const CView *v = root->GetFirstChild(); v != nullptr;) {
    if (FromView(v) != nullptr) ++count;
    // Children come before siblings; when a branch is used up the walk climbs to the next ancestor
    // that has a sibling and ends on reaching the root.
    if (v->GetFirstChild() != nullptr) {
      v = v->GetFirstChild();
      continue;
    }
    while (v != nullptr && v != root && v->GetNextSibling() == nullptr) v = v->GetParent();
    if (v == nullptr || v == root) break;
    v = v->GetNextSibling();
  }
  return count;
}

// Page Up: the previous nodes take the focus in turn until the list has scrolled by one
// viewport (or as far as it can); at most as many steps as the tree has nodes.
void CTreeNodeContainer::PageUp() {
  CVerticalListContainer *list = EnclosingList();
  if (list == nullptr || list->GetContentView() == nullptr || list->GetItemContentView() == nullptr) return;
  CView *scrolled = list->GetContentView();
  const INT32 start = scrolled->GetY(), height = list->GetItemContentView()->GetHeight();
  // The content's Y is 0 at the top of the list and negative once scrolled, so there is nothing
  // above to reach.
  if (start == 0) return;
  // The distance is cut to what lies above: at Y -250 with a viewport of 400 it is 250, and the
  // walk ends once Y is back at 0.
  const INT32 distance = -start < height ? -start : height;
  CTreeNodeContainer *node = this;
  // A node whose header is already in view takes the focus without scrolling, so several steps may
  // pass before Y moves.
  for (UINTN steps = CountTreeNodes(); steps > 0 && scrolled->GetY() < start + distance; --steps) {
    node = node->PreviousTreeNode();
    if (node == nullptr) break;
    FocusNode(node);
  }
}

void CTreeNodeContainer::PageDown() {
  CVerticalListContainer *list = EnclosingList();
  if (list == nullptr || list->GetContentView() == nullptr || list->GetItemContentView() == nullptr) return;
  CView *scrolled = list->GetContentView();
  const INT32 start = scrolled->GetY(), height = list->GetItemContentView()->GetHeight();
  // The part still below the viewport: content 1000 high at Y -250 with a viewport of 400 leaves
  // 350, so the walk ends when Y has reached -600.
  INT32 distance = scrolled->GetHeight() + start - height;
  if (distance <= 0) return;
  if (distance > height) distance = height;
  CTreeNodeContainer *node = this;
  for (UINTN steps = CountTreeNodes(); steps > 0 && scrolled->GetY() > start - distance; --steps) {
    node = node->NextTreeNode();
    // Past the last node the walk stops, and the focus stays on the node reached last.
    if (node == nullptr) break;
    FocusNode(node);
  }
}

// Keys.

BOOLEAN CTreeNodeContainer::OnKey(UINT32 action) {
  switch ((EngineAction)action) {
    case EngineAction::Left:
      // A node that cannot expand leaves Left and Right to the base class. The other keys handled
      // here return TRUE even when nothing moves.
      if (!IsExpandable()) return CSetupItem::OnKey(action);
      Collapse();
      return TRUE;
    case EngineAction::Right:
      if (!IsExpandable()) return CSetupItem::OnKey(action);
      Expand();
      return TRUE;
    case EngineAction::Up: FocusNode(PreviousTreeNode()); return TRUE;
    case EngineAction::Down: FocusNode(NextTreeNode()); return TRUE;
    case EngineAction::PageUp: PageUp(); return TRUE;
    case EngineAction::PageDown: PageDown(); return TRUE;
    case EngineAction::NextField:
      if (GetView() != nullptr) GetView()->SendMessageUp(kMessageNavigateTab);
      return TRUE;
    case EngineAction::Enter:
      // Enter is consumed even without a callback; only the event is left out.
      if (GetCallback() != nullptr) Activate();
      return TRUE;
    default: return FALSE;
  }
}

// Messages.

void CTreeNodeContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr) return;
  switch (message) {
    case kMessageChildChanged: PassChildChanged(view); return;
    case kMessageNavigateUp: OnKey((UINT32)EngineAction::Up); return;
    case kMessageNavigateDown: OnKey((UINT32)EngineAction::Down); return;
    case kMessageShowFocused:
    case kMessageNavigateTab: view->SendMessageUp(message); return;
    case kMessageCollapseAll:
    case kMessageExpandAll: {
      CVerticalListContainer *list = EnclosingList();
      if (list == nullptr || list->GetContentView() == nullptr) return;
      CView *first = list->GetContentView()->GetFirstChild();
      while (first != nullptr && !first->IsVisible()) first = first->GetNextSibling();
      // Only the list's first visible child runs the focus handler, so one node brings its header
      // into view, and it does so before its rows change height.
      if (first == view) OnFocusGained();
      if (message == kMessageCollapseAll) {
        Collapse();
      } else {
        Expand();
      }
      view->InvalidateContent();
      return;
    }
    case kMessageChildFocused: {
      CView *focused = gToolkit.FocusedView;
      // The layout's current index is matched to the focused view before TakeChildFocus runs. If
      // the focused view is not in the layout, the index stays as it was.
      for (UINTN i = 0; layout_ != nullptr && i < layout_->ItemCount(); ++i) {
        if (layout_->Item(i) == focused) {
          layout_->SetCurrentIndex(i);
          break;
        }
      }
      TakeChildFocus(view, ChainEnd::Keep);
      return;
    }
    default: return;
  }
}

}  // namespace vexo::widgets
