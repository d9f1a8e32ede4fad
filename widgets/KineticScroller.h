// The lists' scroll viewport: a clipping view whose one scrolled view the user drags and flings
// (the drag controller, bounded by the overhang of the content over the viewport on both axes),
// with a thin vertical scroll bar that can itself be dragged. The bar is a view of its own kept
// in front of the content, so rows that paint their backgrounds never hide it. The scroller
// passes the lists' key and focus messages on and drops the hover ones.
#pragma once

#include <optional>

#include "toolkit/anim/DragController.h"
#include "toolkit/view/Widget.h"

namespace vexo::widgets {

inline constexpr UINT32 kScrollVertical = 1;
inline constexpr UINT32 kScrollHorizontal = 2;
inline constexpr INT32 kScrollBarFromRight = 10;
inline constexpr INT32 kScrollBarWidth = 3;
inline constexpr UINT32 kScrollBarColor = 0xFFFFFFFF;

struct ScrollBarGeometry {
  INT32 Length;
  INT32 Top;
};

// The vertical bar of a viewport v high over content c high at y (0 or negative): none when the
// content fits; its top is kept inside [0, v - length], also while a drag pulls the content
// past its start or end.
std::optional<ScrollBarGeometry> MeasureScrollBar(INT32 viewport, INT32 content, INT32 y);

class CKineticScroller final : public toolkit::CWidget {
 public:
  // The viewport is made under the parent; the creator's reference is returned.
  static toolkit::RefPtr<CKineticScroller> Make(toolkit::CView *parent, UINT32 orientation);

  // The scrolled view (a child of the viewport) becomes the drag target; the bounds follow its
  // size from now on.
  void AttachContent(toolkit::CView *scrolled);
  void MeasureContent();

  void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnWidthChanged() override { MeasureContent(); }
  void OnHeightChanged() override { MeasureContent(); }
  void OnMessage(UINT32 message) override;
  BOOLEAN OnKey(UINT32 action) override { return FALSE; }

  toolkit::CView *GetScrolledView() const { return scrolled_; }
  toolkit::CView *GetScrollBarView() const { return bar_; }
  toolkit::CDragController &Controller() { return controller_; }
  UINT32 Orientation() const { return orientation_; }

 private:
  explicit CKineticScroller(UINT32 orientation);
  ~CKineticScroller() override;
  void Build(toolkit::CView *parent);
  void InvalidateViewport();
  // The bar view at the bar's place, or hidden when the content fits.
  void PlaceScrollBar();
  // True when the viewport point lies on the vertical bar.
  BOOLEAN IsOnScrollBar(INT32 x, INT32 y) const;

  UINT32 orientation_;
  toolkit::CDragController controller_;
  toolkit::CView *scrolled_ = nullptr;  // owned by the viewport
  toolkit::CView *bar_ = nullptr;       // owned by the viewport, its last child
};

}  // namespace vexo::widgets
