// The item base that owns the item's view: a second content view inset inside it, the frame's
// colours and sizes, and the drag support (a move tracker, a resize controller and a kinetic
// drag controller, all bound to the view) with the three mode flags that choose among them.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/anim/DragController.h"
#include "toolkit/anim/PointerDragTracker.h"
#include "toolkit/anim/ResizeController.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {

class CViewHolder : public CWidget {
 public:
  // A holder whose view is made under the parent (the creator's reference adopted).
  static RefPtr<CViewHolder> Make(CView *parent);

  // The frame: shadow, border and fill as the view's three frame options say.
  void Draw(gfx::Canvas &canvas) override;
  // Drag-aware: in a drag mode the drag takes the press, else the parent view gets it.
  void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) override;
  // The content view follows the view's size less twice the inset.
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  CView *GetItemContentView() const { return contentView_; }
  INT32 GetContentWidth() const;
  INT32 GetContentHeight() const;
  // A copy of the move tracker's state (a layout reads whether the item is being dragged).
  virtual CPointerDragTracker GetDragSnapshot() const { return moveTracker_; }
  CViewHolder *AsViewHolder() override { return this; }

  // Frame.
  UINT32 FillColor = 0x80FFFFFF;
  UINT32 BorderColor = 0xFF404040;
  UINT32 ShadowColor = 0xFF000000;
  INT32 CornerRadius = 5;
  INT32 ShadowMargin = 10;
  INT32 HorizontalInset = 30;
  INT32 VerticalInset = 30;
  // Drag modes, tested in this order by the press and release.
  BOOLEAN MoveMode = FALSE;
  BOOLEAN ResizeMode = FALSE;
  BOOLEAN KineticMode = FALSE;

  CPointerDragTracker &MoveTracker() { return moveTracker_; }
  CResizeController &ResizeTracker() { return resizeTracker_; }
  CDragController &Kinetic() { return kinetic_; }

 protected:
  CViewHolder() = default;
  ~CViewHolder() override = default;
  // Makes the view under the parent and the content view inside it at the insets; binds the
  // drags to the view.
  void Build(CView *parent);

  CView *contentView_ = nullptr;  // owned by the view

 private:
  CPointerDragTracker moveTracker_{kDragBoth};
  CResizeController resizeTracker_{kDragBoth};
  CDragController kinetic_{kDragBoth};
};

}  // namespace vexo::toolkit
