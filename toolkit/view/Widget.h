// The base of every widget and item: the delegate of one view, which calls it to draw the
// view's content and to handle its events. The base pointer handlers pass the event to the
// parent view, so an event nobody handles bubbles up the view tree. A widget is counted from 2
// (its creator and its view); the creator hands its reference over by dropping it.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"
#include "toolkit/view/ClassIdentity.h"
#include "toolkit/view/RefPtr.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {

class CSetupItem;
class CViewHolder;

class CWidget {
 public:
  // A plain widget whose view is made under the parent view (the creator's reference adopted).
  static RefPtr<CWidget> Make(CView *parent);

  void AddRef() { ++references_; }
  // Count - 1; the widget is destroyed at 0.
  void Release();
  int References() const { return references_; }

  virtual CView *GetView() const { return view_; }
  // Stores the view when the widget has none yet or one is given; null while a view is set
  // means the view is going away: its reference is dropped.
  virtual void SetView(CView *view);
  virtual void Draw(gfx::Canvas &canvas) {}
  virtual void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnThirdButton(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnDrag(INT32 x, INT32 y, UINT32 flags, CView *hit) {}
  virtual void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit);
  virtual void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit);
  // True when handled.
  virtual BOOLEAN OnKey(UINT32 action) { return FALSE; }
  virtual void OnFocusGained() {}
  virtual void OnFocusLost() {}
  virtual void OnXChanged() {}
  virtual void OnYChanged() {}
  virtual void OnWidthChanged() {}
  virtual void OnHeightChanged() {}
  virtual void OnTimer(UINTN parameter) {}
  virtual void OnMessage(UINT32 message) {}
  // The view was marked or unmarked by the chain marker.
  virtual void OnMarked() {}
  virtual BOOLEAN IsMyView(const CView *view) const { return view_ != nullptr && view_ == view; }
  virtual void SetUserData(UINT64 value) { userData_ = value; }
  virtual UINT64 GetUserData() const { return userData_; }

  // The class identity of the object, or null for classes that have none.
  virtual const ClassIdentity *Identity() const { return nullptr; }
  BOOLEAN IsKindOf(const ClassIdentity &identity) const { return Identity() != nullptr && Identity() == &identity; }
  // The widget as a setup item, or null for widgets that are none (no RTTI in the driver).
  virtual CSetupItem *AsSetupItem() { return nullptr; }
  // The item base when this widget is one (containers reach their children's drag state), else null.
  virtual CViewHolder *AsViewHolder() { return nullptr; }

 protected:
  // Every widget class does this first: no view, count 2; then CreateView.
  CWidget() = default;
  // Makes the widget's view under the parent, becomes its delegate and tells the parent.
  void CreateView(CView *parent);
  virtual ~CWidget();

 private:
  void Bubble(void (CView::*Event)(INT32, INT32, UINT32, CView *), INT32 x, INT32 y, UINT32 flags, CView *hit);

  UINT64 userData_ = 0;
  CView *view_ = nullptr;
  // A view made without a parent has no owner but its widget: the creator's release hands it
  // back, and its destruction drops the widget's last reference.
  RefPtr<CView> parentlessView_;
  int references_ = 2;
};

}  // namespace vexo::toolkit
