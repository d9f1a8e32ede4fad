#include "toolkit/input/PointerDispatcher.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/RefPtr.h"
#include "toolkit/view/View.h"

#include <algorithm>
#include <new>

namespace vexo::toolkit {

CPointerDispatcher::CPointerDispatcher(CGuiManager *manager) : manager_(manager) {
  manager_->PressX = manager_->PressY = kNoPressPoint;
  listenerIndex_ = AddPointerListener(manager_, this);
  focus_.reset(new (std::nothrow) CFocusManager());
  if (focus_) focus_->SetListenerIndex(AddKeyListener(manager_, focus_.get()));
}

CView *CPointerDispatcher::HitView(INT32 x, INT32 y) const {
  return currentRoot_ != nullptr ? currentRoot_->HitTest(x, y, TRUE) : nullptr;
}

// A cancelled press (no press point) never makes a click, whatever the release point.
BOOLEAN CPointerDispatcher::IsClick(INT32 x, INT32 y) const {
  const INT32 px = manager_->PressX, py = manager_->PressY;
  if (px == kNoPressPoint && py == kNoPressPoint) return FALSE;
  return (x - px <= kClickTolerance && px - x <= kClickTolerance && y - py <= kClickTolerance &&
          py - y <= kClickTolerance)
             ? TRUE
             : FALSE;
}

void CPointerDispatcher::ClearPressPoint() { manager_->PressX = manager_->PressY = kNoPressPoint; }

void CPointerDispatcher::OnPointerMoved(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (hovered_ != nullptr && hovered_ != hit.Get()) {
    RefPtr<CView> left(std::exchange(hovered_, nullptr));
    left->OnPointerLeave(x - left->GetAbsoluteX(), y - left->GetAbsoluteY(), 0, hit.Get());
  }
  if (captured_ != nullptr) {
    RefPtr<CView> captured(captured_);
    captured->OnDrag(x - captured->GetAbsoluteX(), y - captured->GetAbsoluteY(), 0, hit.Get());
  } else if (hit) {
    hovered_ = hit.Get();
    hit->OnPointerEnter(x - hit->GetAbsoluteX(), y - hit->GetAbsoluteY(), 0, hit.Get());
  }
  ClearPressPoint();
}

void CPointerDispatcher::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (!hit) return;
  captured_ = hit.Get();
  hit->OnPrimaryDown(x - hit->GetAbsoluteX(), y - hit->GetAbsoluteY(), 0, hit.Get());
  manager_->PressX = x;
  manager_->PressY = y;
}

void CPointerDispatcher::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (captured_ != nullptr) {
    RefPtr<CView> captured(std::exchange(captured_, nullptr));
    RefPtr<CView> focused(focus_ ? focus_->GetFocusedView() : nullptr);
    const BOOLEAN click = IsClick(x, y);
    if (focused && focused != captured.Get()) {
      // Relative to the view under the pointer; in screen pixels when there is none.
      const INT32 hx = hit ? hit->GetAbsoluteX() : 0, hy = hit ? hit->GetAbsoluteY() : 0;
      focused->OnClickedElsewhere(x - hx, y - hy, 0, hit.Get());
    }
    captured->OnPrimaryUp(x - captured->GetAbsoluteX(), y - captured->GetAbsoluteY(), 0, hit.Get());
    if (click) {
      if (focused && focused != captured.Get()) focus_->FocusView(captured.Get());
      captured->OnClick(x - captured->GetAbsoluteX(), y - captured->GetAbsoluteY(), 0, hit.Get());
    }
  }
  ClearPressPoint();
}

void CPointerDispatcher::OnSecondaryDown(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (!hit) return;
  captured_ = hit.Get();
  hit->OnSecondaryDown(x - hit->GetAbsoluteX(), y - hit->GetAbsoluteY(), 0, hit.Get());
}

void CPointerDispatcher::OnSecondaryUp(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (!hit) return;
  captured_ = nullptr;
  hit->OnSecondaryUp(x - hit->GetAbsoluteX(), y - hit->GetAbsoluteY(), 0, hit.Get());
}

void CPointerDispatcher::OnThirdButton(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (hit) hit->OnThirdButton(x - hit->GetAbsoluteX(), y - hit->GetAbsoluteY(), 0, hit.Get());
}

void CPointerDispatcher::ResetHover() { hovered_ = nullptr; }

void CPointerDispatcher::PushRootView(CView *root) {
  rootStack_.push_back(currentRoot_);
  currentRoot_ = root;
}

void CPointerDispatcher::ForgetView(const CView *view) {
  if (hovered_ == view) hovered_ = nullptr;
  if (captured_ == view) captured_ = nullptr;
  if (currentRoot_ == view) currentRoot_ = nullptr;
  std::replace(rootStack_.begin(), rootStack_.end(), const_cast<CView *>(view), static_cast<CView *>(nullptr));
  if (focus_) focus_->ForgetView(view);
}

CPointerDispatcher *GetPointerDispatcher() {
  if (gToolkit.PointerDispatcher) return gToolkit.PointerDispatcher.get();
  CGuiManager *manager = GetGuiManager();
  if (manager == nullptr) return nullptr;
  gToolkit.PointerDispatcher.reset(new (std::nothrow) CPointerDispatcher(manager));
  return gToolkit.PointerDispatcher.get();
}

CFocusManager *GetFocusManager() {
  return gToolkit.PointerDispatcher ? gToolkit.PointerDispatcher->GetFocusManager() : nullptr;
}

VOID ForgetViewInput(const CView *View) {
  if (gToolkit.PointerDispatcher) gToolkit.PointerDispatcher->ForgetView(View);
}

}  // namespace vexo::toolkit
