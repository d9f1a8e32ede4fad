/*
 * Moves a view along with the pointer and measures how fast it was going at release. Begin records
 * the press point and the view's offset, each pointer move places the view and stores one velocity
 * sample, and End turns the samples into a velocity that stays readable until the next End.
 */
#include "toolkit/anim/PointerDragTracker.h"

#include "engine/core/BoardBusAccess.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {
namespace {

INT32 ParentAbsoluteX(const CView *view) { return view->GetParent() != nullptr ? view->GetParent()->GetAbsoluteX() : 0; }
INT32 ParentAbsoluteY(const CView *view) { return view->GetParent() != nullptr ? view->GetParent()->GetAbsoluteY() : 0; }

double Mean(const double (&samples)[kVelocitySampleCount]) {
  double sum = 0;
  for (double v : samples) sum += v;
  return sum / (double)kVelocitySampleCount;
}

}  // namespace

VOID CPointerDragTracker::Begin() {
  CGuiManager *gui = GetGuiManager();
  if (target_ != nullptr && gui != nullptr) {
    pressX_ = gui->PointerX;
    pressY_ = gui->PointerY;
    // The offset is in absolute coordinates; OnPointerMoved takes off the parent's origin before
    // SetX and SetY.
    offsetX_ = target_->GetAbsoluteX() - pressX_;
    offsetY_ = target_->GetAbsoluteY() - pressY_;
    TakeListenerEntry();
    dragging_ = TRUE;
    // The first move measures its speed from the press, not from the last drag's end.
    last_ = {pressX_, pressY_, ReadTsc()};
    previous_ = last_;
  }
  sampleIndex_ = 0;
  sampleCount_ = 0;
}

VOID CPointerDragTracker::TakeSample(INT32 x, INT32 y) {
  previous_ = last_;
  last_ = {x, y, ReadTsc()};
  const UINT64 rate = TscTicksPerSecond();
  double dtMs = rate != 0 ? (double)(last_.Tsc - previous_.Tsc) * 1000.0 / (double)rate : 0.0;
  // An unknown tick rate or two equal readings count as 1 ms, so the divisions below stay finite.
  if (dtMs == 0) dtMs = 1.0;
  samplesX_[sampleIndex_] = (double)(x - previous_.X) * 1000.0 / dtMs;
  samplesY_[sampleIndex_] = (double)(y - previous_.Y) * 1000.0 / dtMs;
  // The sixth sample overwrites the first, so the mean covers the newest five while sampleCount_
  // keeps counting.
  sampleIndex_ = (sampleIndex_ + 1) % kVelocitySampleCount;
  ++sampleCount_;
}

void CPointerDragTracker::OnPointerMoved(INT32 x, INT32 y, UINT32 flags) {
  if (dragging_ && target_ != nullptr) {
    INT32 nx = x + offsetX_ - ParentAbsoluteX(target_);
    INT32 ny = y + offsetY_ - ParentAbsoluteY(target_);
    if (scrollMapped_) {
      // The view moves against the pointer, scaled by its height: at height 912, a pointer 10 px
      // below the press shifts it by 912 * -10 / 456 = -20.
      ny = pressY_ + offsetY_ + (target_->GetHeight() * (pressY_ - y)) / kScrollTrackPx - ParentAbsoluteY(target_);
    }
    nx = limitsX_.Clamp(nx);
    ny = limitsY_.Clamp(ny);
    if (MovesX(mode_)) target_->SetX(nx);
    if (MovesY(mode_)) target_->SetY(ny);
  }
  TakeSample(x, y);
}

VOID CPointerDragTracker::End() {
  if (target_ != nullptr) ReleaseListenerEntry();
  dragging_ = FALSE;
  velocityX_ = velocityY_ = 0;
  const bool travelled = last_.X - pressX_ > kFlingTravelPx || pressX_ - last_.X > kFlingTravelPx ||
                         last_.Y - pressY_ > kFlingTravelPx || pressY_ - last_.Y > kFlingTravelPx;
  // Begin resets the count but not the arrays, so with fewer than five samples the mean would take
  // in values of an earlier drag.
  if (sampleCount_ >= kVelocitySampleCount && travelled) {
    velocityX_ = Mean(samplesX_);
    velocityY_ = Mean(samplesY_);
  }
}

}  // namespace vexo::toolkit
