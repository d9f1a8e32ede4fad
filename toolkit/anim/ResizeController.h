// Resizing with the pointer: while the primary button is held the target's width and height
// follow the pointer's travel from the press, inside the limits, on the axes of the mode
// (0 width, 1 height, 2 both). It takes a pointer-listener entry only while it resizes.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/anim/AxisRange.h"
#include "toolkit/anim/PointerMoveListener.h"

namespace vexo::toolkit {

class CView;

class CResizeController : public CPointerMoveListener {
 public:
  explicit CResizeController(INT32 mode = kDragBoth) : mode_(mode) {}

  void SetTarget(CView *view) { target_ = view; }
  CView *Target() const { return target_; }
  void SetWidthLimits(const AxisRange &range) { widthLimits_ = range; }
  void SetHeightLimits(const AxisRange &range) { heightLimits_ = range; }

  VOID Begin();
  VOID End();

  void OnPointerMoved(INT32 x, INT32 y, UINT32 flags) override;

  BOOLEAN IsActive() const { return active_; }

 private:

  BOOLEAN active_ = FALSE;
  CView *target_ = nullptr;
  INT32 mode_;
  AxisRange widthLimits_;
  AxisRange heightLimits_;
  INT32 pressX_ = 0;
  INT32 pressY_ = 0;
  INT32 startWidth_ = 0;
  INT32 startHeight_ = 0;
};

}  // namespace vexo::toolkit
