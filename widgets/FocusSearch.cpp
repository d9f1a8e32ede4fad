/*
 * Walks sibling lists in either direction and looks into each child's subtree for a view that can
 * take focus. Callers try the children beyond the active one first and wrap only if that finds
 * nothing. With children A, B, C and B active, a forward step tries C, then A, then B itself.
 */
#include "widgets/FocusSearch.h"

#include "toolkit/view/View.h"

namespace vexo::widgets {

using toolkit::CView;

namespace {

CView *Step(const CView *view, BOOLEAN forward) {
  return forward ? view->GetNextSibling() : view->GetPreviousSibling();
}

BOOLEAN TakesFocus(const CView *view) {
  return view->GetDelegate() != nullptr && view->IsFocusable() && view->IsVisible() && view->IsEnabled();
}

// One child's subtree: the child itself, then its active child's run, then its children.
CView *SearchSubtree(CView *view, BOOLEAN forward) {
  // A hidden view rules out its whole subtree, whereas a disabled or unfocusable one is still
  // searched for focusable descendants.
  if (!view->IsVisible()) return nullptr;
  if (TakesFocus(view)) return view;
  auto search = forward ? &CView::FindFocusableForward : &CView::FindFocusableBackward;
  if (CView *found = search(view->GetLinkedView())) return found;
  return search(forward ? view->GetFirstChild() : view->GetLastChild());
}

// The children from `from` on, up to and including `last` (null: to the end).
CView *SearchRun(CView *from, const CView *last, BOOLEAN forward) {
  for (CView *child = from; child != nullptr; child = Step(child, forward)) {
    if (CView *found = SearchSubtree(child, forward)) return found;
    if (child == last) break;
  }
  return nullptr;
}

BOOLEAN IsChildOf(const CView *view, const CView *parent) {
  return view != nullptr && parent != nullptr && view->GetParent() == parent;
}

}  // namespace

CView *FindFocusableAfter(CView *parent, CView *active, BOOLEAN forward) {
  if (!IsChildOf(active, parent)) return nullptr;
  return SearchRun(Step(active, forward), nullptr, forward);
}

CView *FindFocusableWrapped(CView *parent, CView *active, BOOLEAN forward) {
  if (parent == nullptr) return nullptr;
  CView *first = forward ? parent->GetFirstChild() : parent->GetLastChild();
  // An active view that is no child gives no stopping point, so every child is searched; this
  // covers the case in which FindFocusableAfter returns at once.
  return SearchRun(first, IsChildOf(active, parent) ? active : nullptr, forward);
}

}  // namespace vexo::widgets
