// The pointer dispatcher (pointer listener 0): hit tests the current root view and turns the
// pointer events into hover, press, drag and click calls on views, in coordinates relative to
// the receiving view. It makes the focus manager, to which a click moves the focus.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/input/FocusManager.h"
#include "toolkit/loop/GuiListeners.h"

#include <memory>
#include <vector>

namespace vexo::toolkit {

struct CGuiManager;
class CView;

// A release this close to the press point on both axes (inclusive) is a click.
inline constexpr INT32 kClickTolerance = 20;
// The press point when there is none: a move between press and release sets it.
inline constexpr INT32 kNoPressPoint = -1;

class CPointerDispatcher : public CPointerListener {
 public:
  explicit CPointerDispatcher(CGuiManager *manager);
  CPointerDispatcher(const CPointerDispatcher &) = delete;
  CPointerDispatcher &operator=(const CPointerDispatcher &) = delete;

  void OnPointerMoved(INT32 x, INT32 y, UINT32 flags) override;
  void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags) override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags) override;
  void OnSecondaryDown(INT32 x, INT32 y, UINT32 flags) override;
  void OnSecondaryUp(INT32 x, INT32 y, UINT32 flags) override;
  void OnThirdButton(INT32 x, INT32 y, UINT32 flags) override;
  void ResetHover() override;

  // The session's step: the current root view goes on the stack and the view takes its place.
  void PushRootView(CView *root);
  CView *GetCurrentRootView() const { return currentRoot_; }
  CView *GetCapturedView() const { return captured_; }
  CView *GetHoveredView() const { return hovered_; }
  CFocusManager *GetFocusManager() const { return focus_.get(); }
  INT32 GetListenerIndex() const { return listenerIndex_; }
  // A view that is going away is no longer hovered, captured or a root.
  void ForgetView(const CView *view);

 private:
  CView *HitView(INT32 x, INT32 y) const;
  // The view under the point captures the pointer and gets the press; false when there is none.
  BOOLEAN Press(INT32 x, INT32 y, void (CView::*event)(INT32, INT32, UINT32, CView *));
  BOOLEAN IsClick(INT32 x, INT32 y) const;
  void ClearPressPoint();

  CGuiManager *manager_;
  std::vector<CView *> rootStack_;
  CView *currentRoot_ = nullptr;
  CView *captured_ = nullptr;
  INT32 listenerIndex_ = -1;
  CView *hovered_ = nullptr;
  std::unique_ptr<CFocusManager> focus_;
};

// The singleton, made on first use with its focus manager, each in the first free listener
// entry of its kind. Null without memory or GUI manager.
CPointerDispatcher *GetPointerDispatcher();
// The focus manager of the dispatcher, when one was made.
CFocusManager *GetFocusManager();
// Called as a view is destroyed: the focus chain and the dispatcher forget it.
VOID ForgetViewInput(const CView *View);

}  // namespace vexo::toolkit
