/*
 * Sends pointer events to the views below the current root. A press captures the view it hits;
 * until the release, moves reach that view as drags, and a primary release goes to it wherever the
 * pointer is. The press point is kept in the GUI manager and decides whether a release is also a
 * click. Between events views are held as plain pointers, so a view being destroyed must go
 * through ForgetViewInput; the local RefPtr objects hold them during the handler calls.
 */
#include "toolkit/input/PointerDispatcher.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/RefPtr.h"
#include "toolkit/view/View.h"

#include <algorithm>
#include <new>

namespace vexo::toolkit {
namespace {

using ViewEvent = void (CView::*)(INT32, INT32, UINT32, CView *);

// The event at the point relative to the receiving view.
void Send(CView *view, ViewEvent event, INT32 x, INT32 y, CView *hit) {
  (view->*event)(x - view->GetAbsoluteX(), y - view->GetAbsoluteY(), 0, hit);
}

}  // namespace

// The manager must not be null. Without memory for the focus manager focus_ stays null, and the
// methods here test for that before using it.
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
  // With a press at (100, 100), a release at (120, 80) is 20 away on both axes and still a click;
  // one at (121, 100) is not.
  return (x - px <= kClickTolerance && px - x <= kClickTolerance && y - py <= kClickTolerance &&
          py - y <= kClickTolerance)
             ? TRUE
             : FALSE;
}

void CPointerDispatcher::ClearPressPoint() { manager_->PressX = manager_->PressY = kNoPressPoint; }

void CPointerDispatcher::OnPointerMoved(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  // The hovered view is forgotten before its leave handler runs, so a handler that gets back in
  // here finds no stale hover. The leave is sent during a drag too.
  if (hovered_ != nullptr && hovered_ != hit.Get()) {
    RefPtr<CView> left(std::exchange(hovered_, nullptr));
    Send(left.Get(), &CView::OnPointerLeave, x, y, hit.Get());
  }
  if (captured_ != nullptr) {
    RefPtr<CView> captured(captured_);
    Send(captured.Get(), &CView::OnDrag, x, y, hit.Get());
  } else if (hit) {
    // Enter is sent for every move over the view, not just the first one.
    hovered_ = hit.Get();
    Send(hit.Get(), &CView::OnPointerEnter, x, y, hit.Get());
  }
  // Even a move of one pixel cancels the click, so the tolerance matters only when the position
  // changes in the same reading that brings the release.
  ClearPressPoint();
}

BOOLEAN CPointerDispatcher::Press(INT32 x, INT32 y, void (CView::*event)(INT32, INT32, UINT32, CView *)) {
  if (currentRoot_ == nullptr) return FALSE;
  RefPtr<CView> hit(HitView(x, y));
  if (!hit) return FALSE;
  captured_ = hit.Get();
  Send(hit.Get(), event, x, y, hit.Get());
  return TRUE;
}

void CPointerDispatcher::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags) {
  if (!Press(x, y, &CView::OnPrimaryDown)) return;
  // Set only when the press hit a view. Secondary presses go through Press alone and leave the
  // press point as it was.
  manager_->PressX = x;
  manager_->PressY = y;
}

void CPointerDispatcher::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (captured_ != nullptr) {
    // The capture ends before any handler runs, and the click is decided before them as well, so
    // what they do to the press point cannot change it.
    RefPtr<CView> captured(std::exchange(captured_, nullptr));
    RefPtr<CView> focused(focus_ ? focus_->GetFocusedView() : nullptr);
    const BOOLEAN click = IsClick(x, y);
    // A focused view other than the captured one is told first, even if the release turns out to
    // be no click. The captured view then gets its release, the focus and the click, in that
    // order. With no focused view the focus is not moved.
    if (focused && focused != captured.Get()) {
      // Relative to the view under the pointer; in screen pixels when there is none.
      const INT32 hx = hit ? hit->GetAbsoluteX() : 0, hy = hit ? hit->GetAbsoluteY() : 0;
      focused->OnClickedElsewhere(x - hx, y - hy, 0, hit.Get());
    }
    Send(captured.Get(), &CView::OnPrimaryUp, x, y, hit.Get());
    if (click) {
      if (focused && focused != captured.Get()) focus_->FocusView(captured.Get());
      Send(captured.Get(), &CView::OnClick, x, y, hit.Get());
    }
  }
  ClearPressPoint();
}

void CPointerDispatcher::OnSecondaryDown(INT32 x, INT32 y, UINT32 flags) { Press(x, y, &CView::OnSecondaryDown); }

// Unlike the primary release, this goes to the view under the pointer and not to the captured one.
void CPointerDispatcher::OnSecondaryUp(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (!hit) return;
  captured_ = nullptr;
  Send(hit.Get(), &CView::OnSecondaryUp, x, y, hit.Get());
}

void CPointerDispatcher::OnThirdButton(INT32 x, INT32 y, UINT32 flags) {
  if (currentRoot_ == nullptr) return;
  RefPtr<CView> hit(HitView(x, y));
  if (hit) Send(hit.Get(), &CView::OnThirdButton, x, y, hit.Get());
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
  // Stacked roots are nulled, not erased, so the stack keeps its depth.
  std::replace(rootStack_.begin(), rootStack_.end(), const_cast<CView *>(view), static_cast<CView *>(nullptr));
  if (focus_) focus_->ForgetView(view);
}

// If memory runs out the singleton stays null, and the next call tries again.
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

// Uses only a dispatcher that already exists, so destroying a view never creates one.
VOID ForgetViewInput(const CView *View) {
  if (gToolkit.PointerDispatcher) gToolkit.PointerDispatcher->ForgetView(View);
}

}  // namespace vexo::toolkit
