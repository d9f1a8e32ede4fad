// The common item frame and the item's drag-aware primary press and release.
#include "toolkit/items/ItemFrame.h"

#include "toolkit/items/ViewHolder.h"
#include "widgets/ItemFrameLayers.h"

namespace vexo::widgets {

using toolkit::CView;
using toolkit::CViewHolder;

UINTN ItemFrameLayers(const CViewHolder &Item, FrameLayer (&Layers)[kMaxFrameLayers]) {
  const CView *view = Item.GetView();
  if (view == nullptr) return 0;
  const float m = (float)Item.ShadowMargin;
  const float w = (float)view->GetWidth(), h = (float)view->GetHeight();
  // A view of 100 by 40 with a margin of 6 gives a rectangle at (6, 6) of 88 by 28. The shadow,
  // border and fill share it.
  const gfx::Rect rect = gfx::Rect::FromXYWH(m, m, w - 2 * m, h - 2 * m);
  const float radius = Item.CornerRadius > 0 ? (float)Item.CornerRadius : 0.0f;
  UINTN count = 0;
  if (view->HasFrameShadow() && Item.ShadowMargin > 2) {
    Layers[count++] = {FrameLayerKind::Shadow, rect, radius, Item.ShadowColor, m - 2};
  }
  if (view->HasFrameBorder()) Layers[count++] = {FrameLayerKind::Border, rect, radius, Item.BorderColor, 0};
  if (view->HasFrameFill()) Layers[count++] = {FrameLayerKind::Fill, rect, radius, Item.FillColor, 0};
  return count;
}

}  // namespace vexo::widgets

namespace vexo::toolkit {

using widgets::FrameLayer;
using widgets::FrameLayerKind;

VOID DrawItemFrame(CViewHolder *Item, gfx::Canvas &Canvas) {
  if (Item == nullptr) return;
  FrameLayer layers[widgets::kMaxFrameLayers];
  const UINTN count = widgets::ItemFrameLayers(*Item, layers);
  for (UINTN i = 0; i < count; ++i) {
    const FrameLayer &layer = layers[i];
    // A fresh paint for each layer keeps the border's stroke style and the shadow's blur from
    // carrying over into the next layer.
    gfx::Paint paint;
    paint.SetAntiAlias(true);
    paint.SetColor(layer.Color);
    if (layer.Kind == FrameLayerKind::Border) {
      paint.SetStyle(gfx::PaintStyle::Stroke);
      paint.SetStrokeWidth(1.0f);
    }
    if (layer.Kind == FrameLayerKind::Shadow) paint.SetMaskFilter(gfx::BlurMaskFilter{gfx::BlurStyle::Outer, layer.BlurRadius});
    if (layer.Radius > 0) {
      Canvas.DrawRoundRect(layer.Rect, layer.Radius, layer.Radius, paint);
    } else {
      Canvas.DrawRect(layer.Rect, paint);
    }
  }
}

// The modes are tested in the order move, resize, kinetic, and the first one set takes the press.
// The parent gets it only when none is set, so a container does not also react to a press that
// starts a drag.
VOID ItemPrimaryDown(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit) {
  if (Item == nullptr) return;
  CView *view = Item->GetView();
  if (Item->MoveMode) {
    if (view != nullptr) view->BringToFront();  // observers hear 17
    Item->MoveTracker().Begin();
  } else if (Item->ResizeMode) {
    Item->ResizeTracker().Begin();
  } else if (Item->KineticMode) {
    Item->Kinetic().Begin();
  } else if (view != nullptr && view->GetParent() != nullptr) {
    view->GetParent()->OnPrimaryDown(X, Y, Flags, Hit);
  }
}

// Tests the modes in the same order as ItemPrimaryDown. A mode must therefore stay set from press
// to release, or the tracker that was begun is not the one ended here.
VOID ItemPrimaryUp(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit) {
  if (Item == nullptr) return;
  CView *view = Item->GetView();
  CView *parent = view != nullptr ? view->GetParent() : nullptr;
  if (Item->MoveMode) {
    // The tracker ends before the parent hears of the release, so the container handles the drop
    // after the move is over. Of the three modes only this one passes the release on.
    Item->MoveTracker().End();
    if (parent != nullptr) parent->OnPrimaryUp(X, Y, Flags, Hit);  // the container learns of the drop
  } else if (Item->ResizeMode) {
    Item->ResizeTracker().End();
  } else if (Item->KineticMode) {
    Item->Kinetic().End();
  } else if (parent != nullptr) {
    parent->OnPrimaryUp(X, Y, Flags, Hit);
  }
}

}  // namespace vexo::toolkit
