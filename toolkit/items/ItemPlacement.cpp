// CSetupItem::PlaceBeside and PlaceBelow: a view moved so that an anchor inside it lines up
// with a frame's start or end, animated over 100 ms (t^3) or at once.
#include "toolkit/items/SetupItem.h"

#include "toolkit/anim/AnimationRegistry.h"

namespace vexo::toolkit {

// The view's own position is set within its parent while anchor and frame are compared in absolute
// coordinates, so only their gap is added. View at 20, anchor at 150, frame at 100, margin 10:
// start mode gives 20 + (100 + 10 - 150) = -20.
INT32 CSetupItem::PlacementTarget(CView *view, CView *anchor, CView *frame, INT32 margin, Axis axis, UINT32 mode) {
  const BOOLEAN x = axis == Axis::X;
  const INT32 current = x ? view->GetX() : view->GetY();
  const INT32 anchorStart = x ? anchor->GetAbsoluteX() : anchor->GetAbsoluteY();
  const INT32 frameStart = x ? frame->GetAbsoluteX() : frame->GetAbsoluteY();
  if (mode == kPlaceAtStart) return current + (frameStart + margin - anchorStart);
  const INT32 anchorEnd = anchorStart + (x ? anchor->GetWidth() : anchor->GetHeight());
  const INT32 frameEnd = frameStart + (x ? frame->GetWidth() : frame->GetHeight());
  // End mode compares the far edges: an anchor from 150 to 190 in a frame from 100 to 300, margin
  // 10, view at 20, gives 20 + (300 - 10 - 190) = 120.
  return current + (frameEnd - margin - anchorEnd);
}

void CSetupItem::PlaceBeside(CView *view, CView *anchor, CView *frame, INT32 margin, Axis axis, UINT32 mode) {
  if (view == nullptr || anchor == nullptr || frame == nullptr) return;
  if (mode != kPlaceAtStart && mode != kPlaceAtEnd) return;
  const INT32 target = PlacementTarget(view, anchor, frame, margin, axis, mode);
  animatedView_ = view;
  anchorView_ = anchor;
  startX_ = view->GetX();
  startY_ = view->GetY();
  // The other axis gets its start as its target, so it stays put although OnAnimationProgress
  // writes both.
  targetX_ = axis == Axis::X ? target : startX_;
  targetY_ = axis == Axis::Y ? target : startY_;
  StartAnimation(&placement_.Record());
}

void CSetupItem::PlaceBelow(CView *view, CView *anchor, CView *frame, INT32 margin, UINT32 mode) {
  if (view == nullptr || anchor == nullptr || frame == nullptr) return;
  if (mode != kPlaceAtStart && mode != kPlaceAtEnd) return;
  anchorView_ = anchor;
  view->SetY(PlacementTarget(view, anchor, frame, margin, Axis::Y, mode));
}

void CSetupItem::OnAnimationProgress(INT32 id, double value) {
  if (animatedView_ == nullptr) return;
  // Computed from the fixed start, so fractions cut by the cast do not add up; a value of 1 gives
  // the exact target.
  animatedView_->SetX(startX_ + (INT32)((targetX_ - startX_) * value));
  animatedView_->SetY(startY_ + (INT32)((targetY_ - startY_) * value));
}

}  // namespace vexo::toolkit
