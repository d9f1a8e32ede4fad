// The vertical list's keys: focus steps with the ends, page moves and the ends themselves.
#include "widgets/VerticalListContainer.h"

#include "engine/text/EngineAction.h"
#include "widgets/ScreenEdges.h"
#include "toolkit/loop/GuiManager.h"

namespace vexo::widgets {

using namespace toolkit;

BOOLEAN CVerticalListContainer::OnKey(UINT32 action) {
  switch ((EngineAction)action) {
    case EngineAction::Up: StepFocus(FALSE); return TRUE;
    case EngineAction::Down: StepFocus(TRUE); return TRUE;
    case EngineAction::PageUp: PageUp(); return TRUE;
    case EngineAction::PageDown: PageDown(); return TRUE;
    case EngineAction::Home: GoToEnd(FALSE, TRUE); return TRUE;
    case EngineAction::End: GoToEnd(TRUE, TRUE); return TRUE;
    default: break;
  }
  if (action == kActionShowLastEntry) {
    GoToEnd(TRUE, FALSE);
    return TRUE;
  }
  return FALSE;
}

// The nearest focusable view after (or before) the item that last had focus; none runs End (or
// Home). A view found out of sight is scrolled into view first.
void CVerticalListContainer::StepFocus(BOOLEAN forward) {
  CView *view = GetView();
  CView *active = view != nullptr ? view->GetLinkedView() : nullptr;
  if (active == nullptr || contentView_ == nullptr) return;  // no item of this list had focus
  CView *next = forward ? CView::FindFocusableForward(active->GetNextSibling())
                        : CView::FindFocusableBackward(active->GetPreviousSibling());
  if (next == nullptr) {
    GoToEnd(forward, TRUE);
    return;
  }
  if (IsInsideScrolledView(next)) {
    if (forward && ScreenBottom(next) > ScreenBottom(contentView_)) {
      PlaceBeside(scrolled_, next, contentView_, MarginY(), Axis::Y, kPlaceAtEnd);
    } else if (!forward && ScreenTop(next) < ScreenTop(contentView_)) {
      PlaceBeside(scrolled_, next, contentView_, MarginY(), Axis::Y, kPlaceAtStart);
    }
  }
  FocusViewInListeners(GetGuiManager(), next);
}

void CVerticalListContainer::FocusFirstInside() {
  CView *view = GetView();
  const INT32 top = ScreenTop(view), bottom = ScreenBottom(view);
  for (CView *child = scrolled_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CView *found = CView::FindFocusableForward(child);
    if (found != nullptr && ScreenTop(found) > top && ScreenTop(found) < bottom) {
      FocusViewInListeners(GetGuiManager(), found);
      return;
    }
  }
}

// Up by one list height, less the part of a row that crosses the top edge; never past the start.
void CVerticalListContainer::PageUp() {
  CView *view = GetView();
  if (view == nullptr || scrolled_ == nullptr || scrolled_->GetHeight() < view->GetHeight()) return;
  const INT32 listTop = ScreenTop(view);
  INT32 d = view->GetHeight();
  for (CView *child = scrolled_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (ScreenTop(child) >= listTop) break;
    if (ScreenBottom(child) > listTop) {
      d = view->GetHeight() - (ScreenBottom(child) - listTop);
      break;
    }
  }
  const INT32 y = scrolled_->GetY();
  INT32 move = -y < d ? -y : d;
  if (move < 0) move = 0;  // never the wrong way
  if (move == 0) return;
  scrolled_->SetY(y + move);
  FocusFirstInside();
}

// Down by one list height, up to the row that crosses the bottom edge; at most to the end.
void CVerticalListContainer::PageDown() {
  CView *view = GetView();
  if (view == nullptr || scrolled_ == nullptr || scrolled_->GetHeight() < view->GetHeight()) return;
  const INT32 listTop = ScreenTop(view), listBottom = ScreenBottom(view);
  INT32 d = view->GetHeight();
  for (CView *child = scrolled_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (ScreenTop(child) > listBottom) break;
    if (ScreenBottom(child) > listBottom) {
      d = ScreenTop(child) - listTop;
      break;
    }
  }
  const INT32 h = scrolled_->GetHeight(), y = scrolled_->GetY();
  const INT32 remaining = h + y - d;
  if (remaining <= 0) return;
  INT32 move = remaining > d ? d : h + y - view->GetHeight();
  if (move < 0) move = 0;  // never the wrong way
  if (move == 0) return;
  scrolled_->SetY(y - move);
  FocusFirstInside();
}

void CVerticalListContainer::GoToEnd(BOOLEAN last, BOOLEAN focus) {
  if (scrolled_ == nullptr || contentView_ == nullptr) return;
  CView *end = last ? scrolled_->GetLastChild() : scrolled_->GetFirstChild();
  while (end != nullptr && !end->IsVisible()) end = last ? end->GetPreviousSibling() : end->GetNextSibling();
  if (end == nullptr) return;
  if (scrolled_->GetHeight() > contentView_->GetHeight()) {
    PlaceBeside(scrolled_, end, contentView_, MarginX(), Axis::Y, last ? kPlaceAtEnd : kPlaceAtStart);
  }
  CView *found = last ? CView::FindFocusableBackward(end) : CView::FindFocusableForward(end);
  if (found == nullptr) return;
  if (focus) {
    FocusViewInListeners(GetGuiManager(), found);
  } else {
    found->OnFocusGained();
    found->OnFocusLost();
  }
}

}  // namespace vexo::widgets
