/*
 * Moves one content view inside a clipping viewport and keeps the bar in step with it. Build makes
 * the viewport and the bar; AttachContent then gives the content to the drag controller and
 * listens to it. Each move of the content reaches InvalidateViewport, and PlaceScrollBar works out
 * the bar again from both heights and the content's y. Size changes go through MeasureContent,
 * which renews the limits first.
 */
#include "widgets/KineticScroller.h"

#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/MemberListener.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

std::optional<ScrollBarGeometry> MeasureScrollBar(INT32 viewport, INT32 content, INT32 y) {
  if (viewport >= content || content <= 0) return std::nullopt;
  // The bar is to the viewport as the viewport is to the content: 300 over 400 gives 300 - 100 *
  // 300 / 400 = 225. The 64-bit product keeps tall lists from overflowing.
  INT32 length = viewport - (INT32)((INT64)(content - viewport) * viewport / content);
  if (length == 0) length = 10;
  // At y = -100 the same sizes give 300 * 100 / 400 = 75, the lowest place for a bar of 225.
  // Content pulled down past its start (y above 0) counts as 0.
  INT64 top = (INT64)viewport * (y < 0 ? -(INT64)y : 0) / content;
  // The cap comes before the floor: a viewport of height 0 gets length 10, a cap of -10 and then
  // top 0.
  if (top > viewport - length) top = viewport - length;
  if (top < 0) top = 0;
  return ScrollBarGeometry{length, (INT32)top};
}

CKineticScroller::CKineticScroller(UINT32 orientation)
    : orientation_(orientation), controller_(orientation == kScrollVertical ? kDragVertical : kDragBoth) {}

toolkit::RefPtr<CKineticScroller> CKineticScroller::Make(CView *parent, UINT32 orientation) {
  CKineticScroller *scroller = new (std::nothrow) CKineticScroller(orientation);
  if (scroller == nullptr) return nullptr;
  scroller->Build(parent);
  return toolkit::RefPtr<CKineticScroller>::Adopt(scroller);
}

void CKineticScroller::Build(CView *parent) {
  CreateView(parent);
  CView *viewport = GetView();
  if (viewport == nullptr) return;
  viewport->SetClip(TRUE);
  viewport->SetPointerTarget(TRUE);
  viewport->InvalidateContent();
  RefPtr<CView> bar = CView::Make(viewport);
  // A plain pointer is enough, as the viewport owns the bar after the local reference ends.
  bar_ = bar.Get();
  if (bar_ != nullptr) {
    bar_->SetLayoutNeutral(TRUE);
    bar_->SetVisible(FALSE);
    bar_->SetBackgroundColor(kScrollBarColor);
  }
  CMemberListener<CKineticScroller>::Attach(viewport, kObserveY, this, &CKineticScroller::InvalidateViewport);
}

// The fling's animation gives its registry slot back as the controller goes.
CKineticScroller::~CKineticScroller() = default;

void CKineticScroller::InvalidateViewport() {
  if (GetView() != nullptr) GetView()->InvalidateContent();
  PlaceScrollBar();
}

void CKineticScroller::PlaceScrollBar() {
  const CView *viewport = GetView();
  if (bar_ == nullptr || viewport == nullptr) return;
  std::optional<ScrollBarGeometry> bar;
  if (orientation_ == kScrollVertical && scrolled_ != nullptr) {
    bar = MeasureScrollBar(viewport->GetHeight(), scrolled_->GetHeight(), scrolled_->GetY());
  }
  if (!bar) {
    if (bar_->IsVisible()) bar_->SetVisible(FALSE);
    return;
  }
  bar_->SetX(viewport->GetWidth() - kScrollBarFromRight);
  bar_->SetY(bar->Top);
  bar_->SetWidth(kScrollBarWidth);
  bar_->SetHeight(bar->Length);
  if (!bar_->IsVisible()) bar_->SetVisible(TRUE);
}

void CKineticScroller::AttachContent(CView *scrolled) {
  scrolled_ = scrolled;
  controller_.SetTarget(scrolled);
  // The bar stays in front of the content.
  if (GetView() != nullptr && bar_ != nullptr) GetView()->BringChildToFront(bar_);
  // Measured at once, since the listeners below report only later changes. With null content this
  // returns early and no listener is attached.
  MeasureContent();
  if (scrolled == nullptr) return;
  CMemberListener<CKineticScroller>::Attach(scrolled, kObserveWidth | kObserveHeight, this,
                                            &CKineticScroller::MeasureContent);
  // A scroll moves the content, not the viewport: the bar is redrawn when the content moves.
  CMemberListener<CKineticScroller>::Attach(scrolled, kObserveX | kObserveY, this,
                                            &CKineticScroller::InvalidateViewport);
}

// Both axes keep the content between its start (0) and its end (viewport - content); content
// that fits stays at 0.
void CKineticScroller::MeasureContent() {
  CView *viewport = GetView();
  if (scrolled_ == nullptr || viewport == nullptr) return;
  const INT32 overX = viewport->GetWidth() - scrolled_->GetWidth();
  const INT32 overY = viewport->GetHeight() - scrolled_->GetHeight();
  const AxisRange x{overX < 0 ? overX : 0, 0}, y{overY < 0 ? overY : 0, 0};
  // A viewport of 300 over content of 400 gives the y range -100 to 0. Drag and fling hold
  // separate limits and must get the same ones, or a fling could stop elsewhere than a drag.
  controller_.Drag().SetLimitsX(x);
  controller_.Drag().SetLimitsY(y);
  controller_.SetFlingLimitsX(x);
  controller_.SetFlingLimitsY(y);
  PlaceScrollBar();
}

BOOLEAN CKineticScroller::IsOnScrollBar(INT32 x, INT32 y) const {
  const CView *viewport = GetView();
  if (orientation_ != kScrollVertical || scrolled_ == nullptr || viewport == nullptr) return FALSE;
  const std::optional<ScrollBarGeometry> bar =
      MeasureScrollBar(viewport->GetHeight(), scrolled_->GetHeight(), scrolled_->GetY());
  if (!bar) return FALSE;
  const INT32 w = viewport->GetWidth();
  // Left and top edges are exclusive, right and bottom inclusive: in a viewport 200 wide, x from
  // 191 to 193 counts as the bar.
  return w - kScrollBarFromRight < x && x <= w - kScrollBarFromRight + kScrollBarWidth && bar->Top < y &&
         y <= bar->Top + bar->Length;
}

void CKineticScroller::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // A press that bubbled up from an item carries the item's coordinates: the bar test takes the
  // pointer's own position in the viewport.
  CGuiManager *gui = GetGuiManager();
  CView *viewport = GetView();
  BOOLEAN onBar = FALSE;
  if (gui != nullptr && viewport != nullptr) {
    onBar = IsOnScrollBar(gui->PointerX - viewport->GetAbsoluteX(), gui->PointerY - viewport->GetAbsoluteY());
  }
  // Set on every press, FALSE included, so that the mode fits this press before the drag begins.
  // Without a GUI manager the press drags the content.
  controller_.Drag().SetScrollMapped(onBar);
  controller_.Begin();
}

void CKineticScroller::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  controller_.End();
  // The release also goes to the viewport's parent, with its coordinates passed on unchanged.
  if (GetView() != nullptr && GetView()->GetParent() != nullptr) GetView()->GetParent()->OnPrimaryUp(x, y, flags, hit);
}

void CKineticScroller::OnMessage(UINT32 message) {
  switch (message) {
    case kMessageChildChanged:
    case kMessageNavigateLeft:
    case kMessageNavigateRight:
    case kMessageNavigateUp:
    case kMessageNavigateDown:
    case kMessageShowFocused:
    case kMessageNavigateTab:
    case kMessageNavigatePageUp:
    case kMessageNavigatePageDown:
    case kMessageNavigateHome:
    case kMessageNavigateEnd:
    case kMessageChildFocused:
    case kMessageChildUnfocused:
      if (GetView() != nullptr) GetView()->SendMessageUp(message);
      return;
    default: return;  // hover and the rest stay with the scroller
  }
}

}  // namespace vexo::widgets
