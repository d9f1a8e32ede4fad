// The objects the GUI manager calls: key listeners (the focus manager first), pointer
// listeners (the pointer dispatcher first, drag controllers for the time of a drag), event
// subscribers and timer objects. Operations in the order the tables call them.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

class CView;

class CKeyListener {
 public:
  virtual ~CKeyListener() = default;
  virtual void OnKeyAction(UINT32 action) = 0;
  virtual void SetFocusEntry(CView *view, BOOLEAN enabled) = 0;
  virtual void FocusFirst() = 0;
  virtual void ReorderFocusEntries(CView **views, UINTN count) = 0;
  // The views' entries directly after the anchor's entry (insert), or the run of entries after
  // it that ends with the last view's (remove).
  virtual void InsertFocusEntries(CView *anchor, CView **views, UINTN count) = 0;
  virtual void RemoveFocusEntries(CView *anchor, CView **views, UINTN count) = 0;
  virtual void ClearFocusChain() = 0;
  virtual void EnsureFocus() = 0;
  virtual void FocusView(CView *view) = 0;
  virtual void UnfocusView(CView *view) = 0;
  // The view in the direction (1-7), or null when there is none.
  virtual CView *GetNavigationTarget(UINT32 direction) = 0;
};

// Button handlers take (x, y, 0) in screen pixels.
class CPointerListener {
 public:
  virtual ~CPointerListener() = default;
  virtual void OnPointerMoved(INT32 x, INT32 y, UINT32 flags) = 0;
  virtual void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags) = 0;
  virtual void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags) = 0;
  virtual void OnSecondaryDown(INT32 x, INT32 y, UINT32 flags) = 0;
  virtual void OnSecondaryUp(INT32 x, INT32 y, UINT32 flags) = 0;
  virtual void OnThirdButton(INT32 x, INT32 y, UINT32 flags) = 0;
  virtual void ResetHover() = 0;
};

class CGuiEventSubscriber {
 public:
  virtual ~CGuiEventSubscriber() = default;
  virtual void OnGuiEvent(UINT32 event, UINT32 parameter) = 0;
};

class CGuiTimerObject {
 public:
  virtual ~CGuiTimerObject() = default;
  virtual void OnGuiTimer() = 0;
};

}  // namespace vexo::toolkit
