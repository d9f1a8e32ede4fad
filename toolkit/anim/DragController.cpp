#include "toolkit/anim/DragController.h"

#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/view/View.h"

#include <algorithm>

namespace vexo::toolkit {
namespace {

constexpr INT32 kFlingTrackId = 0;

// Where an axis moving at v px/s from start comes to rest under deceleration a, after
// |v| / a seconds.
INT32 RestingPoint(INT32 start, INT32 v, double a, double seconds) {
  const double sign = v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
  return (INT32)((double)start + (double)v * seconds - sign * a * seconds * seconds / 2.0);
}

// The multiple of the step nearest the stop, a tie going the way the target moves. (Rounding
// with a step that takes the velocity's sign and a truncating division, as the rule reads,
// is one step off whenever the stop and the velocity differ in sign.)
INT32 SnapToStep(INT32 stop, INT32 step, INT32 v) {
  if (step == 0) return stop;
  const INT64 size = step < 0 ? -(INT64)step : (INT64)step;
  const INT64 shifted = v < 0 ? (INT64)stop - size / 2 : (INT64)stop + size / 2;
  INT64 steps = shifted / size;  // toward zero; made floor (forward) or ceiling (backward)
  if (v >= 0 && shifted < 0 && shifted % size != 0) --steps;
  if (v < 0 && shifted > 0 && shifted % size != 0) ++steps;
  return (INT32)(steps * size);
}

}  // namespace

CDragController::CDragController(INT32 mode) : drag_(mode), fling_(this, kFlingTrackId, EaseLinear), mode_(mode) {}

void CDragController::SetTarget(CView *view) {
  drag_.SetTarget(view);
  flingTarget_ = view;
}

VOID CDragController::Begin() {
  if (fling_.Record().Running) StopAnimation(&fling_.Record());
  drag_.Begin();
}

VOID CDragController::End() {
  drag_.End();
  const INT32 vx = (INT32)drag_.VelocityX(), vy = (INT32)drag_.VelocityY();
  if (flingTarget_ == nullptr) return;
  if ((mode_ == kDragHorizontal && vx == 0) || (mode_ == kDragVertical && vy == 0) ||
      (mode_ == kDragBoth && vx == 0 && vy == 0)) {
    return;
  }
  const double a = deceleration_;
  const double tx = (vx < 0 ? -(double)vx : (double)vx) / a;
  const double ty = (vy < 0 ? -(double)vy : (double)vy) / a;
  const double seconds = std::max({tx, ty, kMinFlingSeconds});
  startX_ = flingTarget_->GetX();
  startY_ = flingTarget_->GetY();
  stopX_ = RestingPoint(startX_, vx, a, tx);
  stopY_ = RestingPoint(startY_, vy, a, ty);
  if (snap_) {
    stopX_ = SnapToStep(stopX_, snapX_, vx);
    stopY_ = SnapToStep(stopY_, snapY_, vy);
  }
  StopAnimation(&fling_.Record());
  fling_.Record().DurationMs = (UINT32)(seconds * 1000.0);
  fling_.SetEasing(flingEasing_);
  StartAnimation(&fling_.Record());
}

void CDragController::OnAnimationProgress(INT32 id, double value) {
  if (flingTarget_ == nullptr) return;
  const INT32 x = flingX_.Clamp((INT32)(startX_ + (stopX_ - startX_) * value));
  const INT32 y = flingY_.Clamp((INT32)(startY_ + (stopY_ - startY_) * value));
  if (MovesX(mode_)) flingTarget_->SetX(x);
  if (MovesY(mode_)) flingTarget_->SetY(y);
}

}  // namespace vexo::toolkit
