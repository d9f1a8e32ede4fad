// Kinetic drag: the drag part moves the target with the pointer, and a release with speed
// flings it on with a constant deceleration to the point where it would stand still, rounded
// to the snap steps and kept inside the fling limits. The owner calls Begin on the primary
// press and End on the release.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/anim/AnimationTrack.h"
#include "toolkit/anim/AxisRange.h"
#include "toolkit/anim/PointerDragTracker.h"

namespace vexo::toolkit {

class CView;

inline constexpr float kFlingDecelerationPxPerS2 = 1400.0f;
// A fling lasts at least this long, however slow the release.
inline constexpr double kMinFlingSeconds = 0.5;

class CDragController : private CAnimationReceiver {
 public:
  explicit CDragController(INT32 mode);

  CPointerDragTracker &Drag() { return drag_; }
  AnimationTrack &Fling() { return fling_; }
  // The view dragged and flung (both parts).
  void SetTarget(CView *view);
  void SetFlingLimitsX(const AxisRange &range) { flingX_ = range; }
  void SetFlingLimitsY(const AxisRange &range) { flingY_ = range; }
  void SetSnap(BOOLEAN on) { snap_ = on; }
  // 0: no snapping on that axis.
  void SetSnapSteps(INT32 x, INT32 y) { snapX_ = x; snapY_ = y; }

  // Stops a running fling, then begins the drag.
  VOID Begin();
  // Ends the drag and flings with its velocity (nothing when the moving axes have none).
  VOID End();

  INT32 FlingStartX() const { return startX_; }
  INT32 FlingStartY() const { return startY_; }
  INT32 FlingStopX() const { return stopX_; }
  INT32 FlingStopY() const { return stopY_; }

 private:
  void OnAnimationProgress(INT32 id, double value) override;

  CPointerDragTracker drag_;
  AnimationTrack fling_;
  CView *flingTarget_ = nullptr;
  INT32 mode_;
  float deceleration_ = kFlingDecelerationPxPerS2;
  AxisRange flingX_;
  AxisRange flingY_;
  INT32 startX_ = 0;
  INT32 startY_ = 0;
  INT32 stopX_ = 0;
  INT32 stopY_ = 0;
  BOOLEAN snap_ = TRUE;
  INT32 snapX_ = 0;
  INT32 snapY_ = 0;
  EasingFunction flingEasing_ = EaseOutQuadratic;
};

}  // namespace vexo::toolkit
