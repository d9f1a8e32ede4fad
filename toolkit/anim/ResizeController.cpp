/*
 * Sizes a view from the pointer's whole travel since Begin rather than from move to move, so
 * clamping loses nothing: the size follows again once the pointer comes back inside the limits.
 */
#include "toolkit/anim/ResizeController.h"

#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {

VOID CResizeController::Begin() {
  CGuiManager *gui = GetGuiManager();
  if (target_ == nullptr || gui == nullptr) return;
  pressX_ = gui->PointerX;
  pressY_ = gui->PointerY;
  startWidth_ = target_->GetWidth();
  startHeight_ = target_->GetHeight();
  TakeListenerEntry();
  active_ = TRUE;
}

void CResizeController::OnPointerMoved(INT32 x, INT32 y, UINT32 flags) {
  if (!active_ || target_ == nullptr) return;
  // Start width 200, press at 50, pointer at 80: 200 + 80 - 50 = 230 before the limits.
  const INT32 w = widthLimits_.Clamp(startWidth_ + x - pressX_);
  const INT32 h = heightLimits_.Clamp(startHeight_ + y - pressY_);
  if (MovesX(mode_)) target_->SetWidth(w);
  if (MovesY(mode_)) target_->SetHeight(h);
}

VOID CResizeController::End() {
  if (target_ == nullptr) return;
  ReleaseListenerEntry();
  active_ = FALSE;
}

}  // namespace vexo::toolkit
