/*
 * Slides a tray of items in when the pointer enters the drawer's top right corner and out again
 * when the pointer leaves to the left. A closed drawer waits at home with its tray hidden.
 * Entering or leaving starts Slide, which sets the end points; SlideStep then moves the view and
 * SlideFinished settles it. open_ changes as a slide starts, while animating_ holds until it ends
 * and keeps further enters and leaves from starting another. The tray's children are in the focus
 * chain only while the drawer counts as open.
 */
#include "widgets/DrawerContainer.h"

#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/ContainerMessages.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

RefPtr<CDrawerContainer> CDrawerContainer::Make(CView *parent) {
  CDrawerContainer *drawer = new (std::nothrow) CDrawerContainer();
  if (drawer == nullptr) return nullptr;
  drawer->Build(parent);
  return RefPtr<CDrawerContainer>::Adopt(drawer);
}

void CDrawerContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  slide_.Record().DurationMs = kDrawerSlideMs;
  if (GetView() == nullptr || contentView_ == nullptr) return;
  GetView()->SetPointerTarget(TRUE);
  GetView()->SetVisible(TRUE);
  RefPtr<CView> tray = CView::Make(contentView_);
  tray_ = tray.Get();
  if (tray_ == nullptr) return;
  // The first step of a slide shows it.
  tray_->SetVisible(FALSE);
  RefPtr<CLinearLayout> layout = CLinearLayout::Make(FALSE);
  layout_ = layout.Get();
  if (layout_ != nullptr) tray_->SetLayout(layout_);
}

void CDrawerContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (tray_ == nullptr || layout_ == nullptr) return;
  // Only 0 and 1 are accepted, and they are swapped: 0 sets place 8 to 1, and 1 sets it to 0.
  // Without property 340 the place stays as it was.
  if (FindProperty(list, 340) != nullptr && Metrics[0] <= 1) layout_->SetPlace(8, Metrics[0] == 0 ? 1 : 0);
  const float scale = layout_->IsVertical() ? gToolkit.ScaleY : gToolkit.ScaleX;
  // The scale follows the layout's direction and the fraction is cut: 15 at a scale of 1.5 gives
  // 22.
  layout_->SetPlace(9, (INT32)((INT32)Metrics[6] * scale));
  layout_->SetPlace(10, (INT32)((INT32)Metrics[7] * scale));
  // The panel image belongs to the tray, not to the drawer that stands in for it when closed.
  if (ImageKeys[0].Present) {
    tray_->SetImageById(&ImageKeys[0].Key, 0);
    tray_->SetShowImage(TRUE);
    GetView()->SetShowImage(FALSE);
  } else if (ImageIds[0] != 0) {
    // An image id counts only when no image key is present.
    tray_->SetImageById(&ImagePackages[0], ImageIds[0]);
    tray_->SetShowImage(TRUE);
    GetView()->SetShowImage(FALSE);
  }
  tray_->Relayout();
}

void CDrawerContainer::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (tray_ != nullptr && contentView_ != nullptr) tray_->SetWidth(contentView_->GetWidth());
}

void CDrawerContainer::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (tray_ != nullptr && contentView_ != nullptr) tray_->SetHeight(contentView_->GetHeight());
}

void CDrawerContainer::SetFocusEntries(BOOLEAN enabled) {
  CGuiManager *manager = GetGuiManager();
  if (tray_ == nullptr || manager == nullptr) return;
  for (CView *child = tray_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    SetFocusChainInListeners(manager, child, enabled);
  }
}

void CDrawerContainer::Slide(BOOLEAN opening) {
  // The outer position is one drawer width right of home: with home 600 and width 200, opening
  // runs from 800 to 600 and closing from 600 to 800.
  const INT32 outX = homeX_ + GetView()->GetWidth();
  startX_ = opening ? outX : homeX_;
  targetX_ = opening ? homeX_ : outX;
  startY_ = targetY_ = homeY_;
  opening_ = opening;
  animating_ = TRUE;
  StartAnimation(&slide_.Record());
}

// (x, y) in the drawer's own coordinates.
void CDrawerContainer::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  CView *view = GetView();
  if (view == nullptr || animating_ || open_) return;
  // Both distances must hold: within kDrawerCornerPx of the right edge and of the top edge.
  if (x < view->GetWidth() - kDrawerCornerPx || y > kDrawerCornerPx) return;
  // Home has to be read before the first slide moves the view, and it is then kept, so later
  // slides return to the same place.
  if (homePending_) {
    homeX_ = view->GetX();
    homeY_ = view->GetY();
    homePending_ = FALSE;
  }
  Slide(TRUE);
  open_ = TRUE;
  SetFocusEntries(TRUE);
}

void CDrawerContainer::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // LeaveTo compares screen positions, so the drawer's own x is converted first.
  if (GetView() != nullptr) LeaveTo(x + GetView()->GetAbsoluteX());
}

// Only a pointer that leaves to the left of home closes the drawer (screen x).
void CDrawerContainer::LeaveTo(INT32 screenX) {
  CView *view = GetView();
  if (view == nullptr || animating_ || !open_) return;
  // homeX_ is relative to the parent: home 600 in a parent at screen x 100 is 700, so a leave at
  // 699 closes the drawer and one at 700 does not.
  const INT32 homeScreenX = homeX_ + (view->GetParent() != nullptr ? view->GetParent()->GetAbsoluteX() : 0);
  if (screenX >= homeScreenX) return;
  Slide(FALSE);
  open_ = FALSE;
  SetFocusEntries(FALSE);
}

// A pointer that leaves an item of the tray straight out of the drawer leaves the drawer too:
// the item, not the drawer, heard the leave.
void CDrawerContainer::ItemLeft() {
  CView *view = GetView();
  CGuiManager *gui = GetGuiManager();
  if (view == nullptr || gui == nullptr) return;
  const INT32 x = gui->PointerX - view->GetAbsoluteX(), y = gui->PointerY - view->GetAbsoluteY();
  // The pointer is still over the drawer, as when it goes from one item to the next, so this is no
  // leave. The right and bottom edges count as outside.
  if (x >= 0 && y >= 0 && x < view->GetWidth() && y < view->GetHeight()) return;
  LeaveTo(gui->PointerX);
}

void CDrawerContainer::SlideStep(double value) {
  CView *view = GetView();
  if (view == nullptr) return;
  // The value is the share of the way done: from 800 to 600, 0.25 gives 750.
  view->SetX(startX_ + (INT32)((targetX_ - startX_) * value));
  view->SetY(startY_ + (INT32)((targetY_ - startY_) * value));
  if (!view->IsVisible()) view->SetVisible(TRUE);
  if (tray_ != nullptr && !tray_->IsVisible()) tray_->SetVisible(TRUE);
}

// A closed drawer hides its tray and stands at home, where the corner opens it again.
void CDrawerContainer::SlideFinished() {
  CView *view = GetView();
  animating_ = FALSE;
  if (view == nullptr) return;
  // Set exactly rather than left to the last step. After closing, this also brings the view back
  // from its outer position.
  view->SetX(homeX_);
  view->SetY(homeY_);
  if (!opening_ && tray_ != nullptr) tray_->SetVisible(FALSE);
}

BOOLEAN CDrawerContainer::OnKey(UINT32 action) {
  const EngineAction key = (EngineAction)action;
  if (key != EngineAction::Up && key != EngineAction::Down) return FALSE;
  // The search starts beside the linked view, so it cannot find that view itself. With no linked
  // view, or nothing focusable on that side, the key is left unhandled.
  CView *active = GetView() != nullptr ? GetView()->GetLinkedView() : nullptr;
  if (active == nullptr) return FALSE;
  CView *found = key == EngineAction::Up ? CView::FindFocusableBackward(active->GetPreviousSibling())
                                         : CView::FindFocusableForward(active->GetNextSibling());
  if (found == nullptr) return FALSE;
  FocusViewInListeners(GetGuiManager(), found);
  return TRUE;
}

void CDrawerContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr) return;
  switch (message) {
    case kMessageNavigateUp: OnKey((UINT32)EngineAction::Up); return;
    case kMessageNavigateDown: OnKey((UINT32)EngineAction::Down); return;
    case kMessageChildFocused:
      // Handled here and not sent on to the parent, unlike the unhovered message below, which is
      // both checked and passed up.
      TakeChildFocus(view, ChainEnd::Keep);
      return;
    case kMessageChildUnhovered:
      ItemLeft();
      view->SendMessageUp(message);
      return;
    default: view->SendMessageUp(message); return;
  }
}

}  // namespace vexo::widgets
