// The drag part of a drag controller (and an item's move drag): while the primary button is
// held it moves its target view with the pointer on the axes of its mode, inside its limits,
// and keeps the pointer's last five velocities. It takes a pointer-listener entry only for the
// time of the drag.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/anim/AxisRange.h"
#include "toolkit/anim/PointerMoveListener.h"

namespace vexo::toolkit {

class CView;

inline constexpr UINTN kVelocitySampleCount = 5;
// Travel from the press point, in either axis, below which a release has no velocity.
inline constexpr INT32 kFlingTravelPx = 10;
// The track a scroll-mapped drag moves its target against, as if the pointer ran a thumb.
inline constexpr INT32 kScrollTrackPx = 456;

class CPointerDragTracker : public CPointerMoveListener {
 public:
  explicit CPointerDragTracker(INT32 mode = kDragBoth) : mode_(mode) {}

  void SetTarget(CView *view) { target_ = view; }
  CView *Target() const { return target_; }
  INT32 Mode() const { return mode_; }
  void SetMode(INT32 mode) { mode_ = mode; }
  void SetLimitsX(const AxisRange &range) { limitsX_ = range; }
  void SetLimitsY(const AxisRange &range) { limitsY_ = range; }
  void SetScrollMapped(BOOLEAN on) { scrollMapped_ = on; }

  // Begin at the GUI manager's pointer position: the press point and the target's offset from
  // it; a pointer-listener entry (none when all are taken: the drag then gets no moves).
  VOID Begin();
  // Gives the entry back; the velocity is the mean of the last five samples when there were
  // five and the pointer travelled more than 10 px from the press point, else zero.
  VOID End();

  void OnPointerMoved(INT32 x, INT32 y, UINT32 flags) override;

  BOOLEAN IsDragging() const { return dragging_; }
  INT32 PressX() const { return pressX_; }
  INT32 PressY() const { return pressY_; }
  UINTN SampleCount() const { return sampleCount_; }
  double VelocityX() const { return velocityX_; }
  double VelocityY() const { return velocityY_; }

 private:
  struct PointerSample {
    INT32 X = 0;
    INT32 Y = 0;
    UINT64 Tsc = 0;
  };
  VOID TakeSample(INT32 x, INT32 y);

  INT32 mode_;
  CView *target_ = nullptr;
  BOOLEAN dragging_ = FALSE;
  AxisRange limitsX_;
  AxisRange limitsY_;
  INT32 pressX_ = 0;
  INT32 pressY_ = 0;
  INT32 offsetX_ = 0;
  INT32 offsetY_ = 0;
  double samplesX_[kVelocitySampleCount] = {};
  double samplesY_[kVelocitySampleCount] = {};
  UINTN sampleIndex_ = 0;
  UINTN sampleCount_ = 0;
  PointerSample previous_;
  PointerSample last_;
  double velocityX_ = 0;
  double velocityY_ = 0;
  BOOLEAN scrollMapped_ = FALSE;
};

}  // namespace vexo::toolkit
