// CTransitionImage: the incoming image on view A over the outgoing one on view B, the 400-ms
// transition of each mode, and the click.
#include "widgets/AnimatedImage.h"

#include "toolkit/anim/AnimationRegistry.h"
#include "widgets/OwnerEvent.h"

#include <uefi/Guid.h>

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

enum : UINT32 { kSlideFromRight = 0, kRevealFromLeft = 1 };

}  // namespace

RefPtr<CTransitionImage> CTransitionImage::Make(CView *parent) {
  CTransitionImage *image = new (std::nothrow) CTransitionImage();
  if (image == nullptr) return nullptr;
  image->Build(parent);
  return RefPtr<CTransitionImage>::Adopt(image);
}

void CTransitionImage::Build(CView *parent) {
  CSetupItem::Build(parent);
  // The duration is set once here; StartTransition reuses the same record for each run.
  transition_.Record().DurationMs = kTransitionMs;
  if (contentView_ == nullptr) return;
  RefPtr<CView> a = CView::Make(contentView_);
  viewA_ = a.Get();
  RefPtr<CView> b = CView::Make(contentView_);
  viewB_ = b.Get();
}

void CTransitionImage::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  SendOwnerEvent(this, kEventActivate, nullptr, FocusRule::Any);
}

void CTransitionImage::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  for (CView *view : {viewA_, viewB_}) {
    if (view != nullptr) view->SetWidth(GetContentWidth());
  }
}

void CTransitionImage::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  for (CView *view : {viewA_, viewB_}) {
    if (view != nullptr) view->SetHeight(GetContentHeight());
  }
}

void CTransitionImage::LoadImage(CView *view) {
  // Without an id or a package the view keeps its present image rather than going blank.
  if (view == nullptr || ImageIds[0] == 0 || IsZeroGuid(ImagePackages[0])) return;
  view->SetImageById(&ImagePackages[0], ImageIds[0]);
}

void CTransitionImage::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (GetView() != nullptr) GetView()->SetShowImage(FALSE);
  if (viewA_ == nullptr || viewB_ == nullptr) return;
  viewA_->SetShowImage(TRUE);
  viewB_->SetShowImage(FALSE);
  LoadImage(viewA_);
  // The hidden view B gets the same image, so the first transition already has an outgoing picture
  // to fade.
  LoadImage(viewB_);
}

void CTransitionImage::ApplyStateLook() {
  CSetupItem::ApplyStateLook();
  if (GetState() == kItemDisabled || IsHovered() || ImageIds[0] == 0 || viewA_ == nullptr) return;
  viewA_->SetShowImage(TRUE);
  // Only view A is refreshed; reloading B here would replace the outgoing image during a
  // transition.
  LoadImage(viewA_);
}

void CTransitionImage::SetTransitionImage(UINT16 id) {
  ImageIds[0] = id;
  // B keeps the earlier image on purpose: after this call A holds the incoming image and B the
  // outgoing one, ready for StartTransition.
  LoadImage(viewA_);
}

void CTransitionImage::StartTransition() {
  if (viewA_ == nullptr || viewB_ == nullptr) return;
  // A running transition is ended first, which puts view A back at its final place and size.
  // Without that the values read below would be halfway ones: a view 300 wide caught at 150 would
  // take 150 as its final width.
  if (running_) {
    StopAnimation(&transition_.Record());
    OnTransitionEnded();
  }
  viewA_->SetShowImage(TRUE);
  viewB_->SetShowImage(TRUE);
  running_ = TRUE;
  startAlpha_ = 0;
  endAlpha_ = 255;
  if (Mode == kSlideFromRight) {
    finalX_ = endX_ = viewA_->GetX();
    finalY_ = endY_ = viewA_->GetY();
    // View A starts one full width to the right of its place. At x 10 with a width of 300 it
    // slides from 310 back to 10, with Y unchanged.
    startX_ = finalX_ + viewA_->GetWidth();
    startY_ = finalY_;
  } else if (Mode == kRevealFromLeft) {
    finalWidth_ = viewA_->GetWidth();
    finalHeight_ = viewA_->GetHeight();
  }
  StartAnimation(&transition_.Record());
}

void CTransitionImage::OnTransitionProgress(double p) {
  if (!running_ || viewA_ == nullptr || viewB_ == nullptr) return;
  viewA_->SetAlpha(255);
  // View B fades as the progress p goes from 0 to 1: at 0.5 the inner value 127.5 is cut to 127,
  // which leaves an alpha of 128.
  viewB_->SetAlpha((UINT8)(255 - (INT32)(startAlpha_ + (endAlpha_ - startAlpha_) * p)));
  if (Mode == kRevealFromLeft) {
    // This mode doesn't cross-fade: B's alpha from above is overridden with 0 while A widens from
    // its left edge. At 0.25 a final width of 300 shows 75.
    viewB_->SetAlpha(0);
    viewA_->SetWidth((INT32)(finalWidth_ * p));
  } else if (Mode == kSlideFromRight) {
    viewA_->SetX((INT32)(startX_ + (endX_ - startX_) * p));
    viewA_->SetY((INT32)(startY_ + (endY_ - startY_) * p));
  }
}

void CTransitionImage::OnTransitionEnded() {
  // Cleared before the view test, so a progress call that comes later returns at once and can't
  // move the views again.
  running_ = FALSE;
  if (viewA_ == nullptr || viewB_ == nullptr) return;
  viewA_->SetAlpha(255);
  viewB_->SetAlpha(0);
  viewA_->SetShowImage(TRUE);
  viewB_->SetShowImage(FALSE);
  if (Mode == kRevealFromLeft) {
    // The stored value is set again because the last progress step may have stopped short of 1.
    // StartTransition also depends on this when it cuts a run short.
    viewA_->SetWidth(finalWidth_);
  } else if (Mode == kSlideFromRight) {
    viewA_->SetX(finalX_);
    viewA_->SetY(finalY_);
  }
}

}  // namespace vexo::widgets
