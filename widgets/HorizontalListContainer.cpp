/*
 * Builds a horizontally scrolled view inside the item and moves focus through its children,
 * scrolling so that the focused one can be seen. Keys and the two navigate messages lead to the
 * same Step, which starts from the view's linked child, searches onwards and then wraps or passes
 * the request up. Home and End go through the focus chain instead. One margin serves both the
 * layout and the scrolling, so an item brought to an edge keeps the distance the layout uses.
 */
#include "widgets/HorizontalListContainer.h"

#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/ContainerMessages.h"
#include "widgets/FocusSearch.h"
#include "widgets/ScrolledContent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Edges are compared in absolute coordinates because an item and the frame it is compared with
// have different parents.
INT32 Left(const CView *view) { return view->GetAbsoluteX(); }
INT32 Right(const CView *view) { return view->GetAbsoluteX() + view->GetWidth(); }
// Both borders count as inside, so an item that ends exactly at the frame's edge causes no
// scrolling.
BOOLEAN EdgeInside(INT32 x, const CView *frame) { return x >= Left(frame) && x <= Right(frame); }

}  // namespace

RefPtr<CHorizontalListContainer> CHorizontalListContainer::Make(CView *parent) {
  CHorizontalListContainer *list = new (std::nothrow) CHorizontalListContainer();
  if (list == nullptr) return nullptr;
  list->Build(parent);
  return RefPtr<CHorizontalListContainer>::Adopt(list);
}

void CHorizontalListContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  // As wide and as high as its items.
  const ScrolledContent parts =
      BuildScrolledContent(contentView_, kScrollHorizontal, [](CView *scrolled) { scrolled->SetAutoSize(TRUE); });
  scroller_ = parts.Scroller;
  scrolled_ = parts.Scrolled;
  layout_ = parts.Layout;
}

void CHorizontalListContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  // The whole list is walked, so if an id occurs twice the later record wins.
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    if (record->Id == 388) activateOnFocus_ = PropertyValueU32(record) != 0;
    if (record->Id == 400) noWrap_ = PropertyValueU32(record) != 0;
  }
  if (layout_ == nullptr || scrolled_ == nullptr) return;
  layout_->SetPlace(9, (INT32)((INT32)Metrics[6] * gToolkit.ScaleX));
  layout_->SetPlace(10, Margin());
  scrolled_->Relayout();
}

INT32 CHorizontalListContainer::Margin() const { return (INT32)((INT32)Metrics[7] * gToolkit.ScaleX); }

void CHorizontalListContainer::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (scroller_ != nullptr) scroller_->GetView()->SetWidth(GetContentWidth());
}

void CHorizontalListContainer::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (scroller_ != nullptr) scroller_->GetView()->SetHeight(GetContentHeight());
}

BOOLEAN CHorizontalListContainer::IsInsideScrolledView(const CView *view) const {
  return IsInsideView(view, scrolled_);
}

void CHorizontalListContainer::FocusAndActivate(CView *view) {
  FocusViewInListeners(GetGuiManager(), view);
  // Activation is an Enter key sent to the view after it has been given focus, so the item reacts
  // as it would to the user's own key press.
  if (activateOnFocus_) view->OnKey((UINT32)EngineAction::Enter);
}

// The next (or previous) focusable item; at the end the list wraps, or without a wrap hands
// the key to its container. The found item is scrolled into view: after a wrap from the end it
// arrived at, else from the side it was moved towards.
BOOLEAN CHorizontalListContainer::Step(BOOLEAN forward) {
  CView *view = GetView();
  if (view == nullptr || scrolled_ == nullptr || contentView_ == nullptr) return FALSE;
  CView *active = view->GetLinkedView();
  CView *found = FindFocusableAfter(scrolled_, active, forward);
  BOOLEAN wrapped = FALSE;
  if (found == nullptr) {
    if (noWrap_) {
      view->SendMessageUp(forward ? kMessageNavigateRight : kMessageNavigateLeft);
      // The request has gone up as a message, yet the key is still reported as unhandled because
      // this list moved no focus.
      return FALSE;
    }
    found = FindFocusableWrapped(scrolled_, active, forward);
    wrapped = TRUE;
    if (found == nullptr) return FALSE;
  }
  if (IsInsideScrolledView(found)) {
    // Moving left (or wrapping to the first item) lines its left edge up; moving right (or
    // wrapping to the last) its right edge.
    const BOOLEAN alignEnd = forward != wrapped;
    const INT32 edge = alignEnd ? Right(found) : Left(found);
    // A plain step to the left scrolls only if the item begins before the frame; the other cases
    // scroll if the chosen edge lies outside on either side. With a frame from 100 to 500, a step
    // right to an item ending at 560 scrolls, and one ending at 480 does not.
    const BOOLEAN showIt = alignEnd || wrapped ? !EdgeInside(edge, contentView_) : edge < Left(contentView_);
    if (showIt) PlaceBeside(scrolled_, found, contentView_, Margin(), Axis::X, alignEnd ? kPlaceAtEnd : kPlaceAtStart);
  }
  FocusAndActivate(found);
  return TRUE;
}

BOOLEAN CHorizontalListContainer::GoToEnd(BOOLEAN last) {
  CView *target = FindFocusTarget(last ? kFocusLastEnabled : kFocusFirstEnabled);
  if (target == nullptr) return FALSE;
  // Unlike Step, this only moves the focus and sends no Enter, even when activation on focus is
  // on.
  FocusViewInListeners(GetGuiManager(), target);
  if (scrolled_ == nullptr || contentView_ == nullptr) return TRUE;
  if (!last) {
    // Home scrolls to the first child, not to the focus target, so leading items that cannot take
    // focus come into view as well.
    CView *first = scrolled_->GetFirstChild();
    if (first != nullptr && Left(first) < Left(contentView_)) {
      PlaceBeside(scrolled_, first, contentView_, Margin(), Axis::X, kPlaceAtStart);
    }
  } else if (IsInsideScrolledView(target) && Right(target) > Right(contentView_)) {
    // End scrolls only when the target sticks out on the right; a target outside the scrolled view
    // has nothing to align.
    PlaceBeside(scrolled_, target, contentView_, Margin(), Axis::X, kPlaceAtEnd);
  }
  return TRUE;
}

BOOLEAN CHorizontalListContainer::OnKey(UINT32 action) {
  switch ((EngineAction)action) {
    case EngineAction::Left:
    case EngineAction::Up: return Step(FALSE);
    case EngineAction::Right:
    case EngineAction::Down: return Step(TRUE);
    case EngineAction::Home: return GoToEnd(FALSE);
    case EngineAction::End: return GoToEnd(TRUE);
    default: return FALSE;
  }
}

void CHorizontalListContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr) return;
  switch (message) {
    // The result of the key is dropped: the message ends here, and Step itself sends a new one up
    // if it may not wrap.
    case kMessageNavigateLeft: OnKey((UINT32)EngineAction::Left); return;
    case kMessageNavigateRight: OnKey((UINT32)EngineAction::Right); return;
    // A child's focus report is also consumed here, while messages not listed in this switch
    // travel on to the parents.
    case kMessageChildFocused: TakeChildFocus(view, ChainEnd::Mark); return;
    default: view->SendMessageUp(message); return;
  }
}

}  // namespace vexo::widgets
