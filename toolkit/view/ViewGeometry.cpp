// CView geometry: position and size setters with their side effects, alignment, fitting to
// the children, layout and the clip ancestor.
#include "toolkit/view/View.h"

#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {

// Keeps positions and sizes consistent across the tree when one of them changes. Each setter
// stores its value, has the affected area repainted, and tells observers, the delegate and, on a
// real change, the parent. The parent may then resize itself and run its layout, which calls
// setters again, so a change can climb the tree until the values settle. Alignment runs the other
// way, from a view down to its descendants. Absolute positions build on the origin view's stored
// one, so an origin must be updated before the views that depend on it.
void CView::UpdateAbsolutePosition() {
  absoluteX_ = originView_ != nullptr ? originView_->absoluteX_ + x_ : x_;
  absoluteY_ = originView_ != nullptr ? originView_->absoluteY_ + y_ : y_;
}

// Every descendant follows; one whose content waits for rendering is queued again at its new
// place (unless it is culled). Nothing is rendered again.
void CView::UpdateChildPositions() {
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) {
    child->UpdateAbsolutePosition();
    if (child->contentDirty_ && !child->CullIfHidden()) InvalidateViewContent(child);
    child->UpdateChildPositions();
  }
}

void CView::ChangeGeometry(INT32 *field, INT32 value, UINT32 mask, BOOLEAN horizontal) {
  const INT32 old = *field;
  // The old place is invalidated before the value changes and the new one after the absolute
  // position follows; otherwise one of them would keep stale pixels.
  InvalidateRect();
  *field = value;
  UpdateAbsolutePosition();
  InvalidateRect();
  UpdateChildPositions();
  NotifyObservers(mask);
  if (delegate_ != nullptr) horizontal ? delegate_->OnXChanged() : delegate_->OnYChanged();
  // Only a real change reaches the parent, which lets layouts that set the same value again come
  // to rest. A layout-neutral view still makes the parent fit its size, but not lay out.
  if (old != value && parent_ != nullptr) parent_->OnChildGeometryChanged(!layoutNeutral_);
}

void CView::SetX(INT32 x) { ChangeGeometry(&x_, x, kObserveX, TRUE); }
void CView::SetY(INT32 y) { ChangeGeometry(&y_, y, kObserveY, FALSE); }

void CView::ChangeSize(INT32 *field, INT32 value, UINT32 mask, BOOLEAN horizontal) {
  const INT32 old = *field;
  InvalidateRect();
  *field = value;
  if (layout_) layout_->Relayout(this);
  if (parent_ != nullptr) parent_->Relayout();
  DropSurface();  // made again at the new size by the next render
  inPlace_ = FALSE;
  // Centre and end positions depend on the size, both this view's own and, for its children, that
  // of their parent.
  Realign();
  InvalidateViewContent(this);
  NotifyObservers(mask);
  if (delegate_ != nullptr) horizontal ? delegate_->OnWidthChanged() : delegate_->OnHeightChanged();
  if (old != value && parent_ != nullptr) parent_->OnChildGeometryChanged(!layoutNeutral_);
}

void CView::SetWidth(INT32 width) { ChangeSize(&width_, width, kObserveWidth, TRUE); }
void CView::SetHeight(INT32 height) { ChangeSize(&height_, height, kObserveHeight, FALSE); }

void CView::Realign() {
  const INT32 parentWidth = parent_ != nullptr ? parent_->width_ : 0;
  const INT32 parentHeight = parent_ != nullptr ? parent_->height_ : 0;
  switch (horizontalAlignment_) {
    case kAlignStart: SetX(horizontalInset_); break;
    // The inset is ignored here: a width of 50 in a parent of 200 gives 75. At the end with an
    // inset of 10 it would be 140.
    case kAlignCentre: SetX((parentWidth - width_) / 2); break;
    case kAlignEnd: SetX(parentWidth - horizontalInset_ - width_); break;
    default: break;
  }
  switch (verticalAlignment_) {
    case kAlignStart: SetY(verticalInset_); break;
    case kAlignCentre: SetY((parentHeight - height_) / 2); break;
    case kAlignEnd: SetY(parentHeight - verticalInset_ - height_); break;
    default: break;
  }
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) child->Realign();
}

void CView::FitToChildren() {
  if (!autoSize_ && !autoWidth_ && !autoHeight_) return;
  // Starting at 0 means that children lying wholly at negative positions do not count, and that no
  // visible child gives size 0. Children spanning 10 to 60 and 40 to 70 give a width of 70.
  INT32 right = 0, bottom = 0;
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (!child->visible_) continue;
    if (child->x_ + child->width_ > right) right = child->x_ + child->width_;
    if (child->y_ + child->height_ > bottom) bottom = child->y_ + child->height_;
  }
  // Setting the size realigns the children, which may report back here; the comparison ends that
  // circle.
  if (right != width_ && (autoSize_ || autoWidth_)) SetWidth(right);
  if (bottom != height_ && (autoSize_ || autoHeight_)) SetHeight(bottom);
}

void CView::OnChildGeometryChanged(BOOLEAN relayout) {
  // Fitting comes first so that the layout works with the final size.
  FitToChildren();
  if (relayout) Relayout();
}

void CView::Relayout() {
  if (!layout_) return;
  layout_->Relayout(this);
  NotifyObservers(kObserveRelayout);
}

void CView::SetLayout(CLayoutManager *manager) {
  if (layout_) {
    RefPtr<CLayoutManager> previous = std::move(layout_);
    // The local reference holds the old manager until it has been detached. A null manager ends
    // here, with the children left where they are.
    previous->OnDetached(this);
  }
  layout_ = RefPtr<CLayoutManager>(manager);
  if (!layout_) return;
  layout_->OnAttached(this);
  layout_->Relayout(this);
}

CView *CView::FindClipAncestor() {
  for (CView *view = parent_; view != nullptr; view = view->parent_) {
    if (view->clip_) return view;
  }
  // The view's own clip flag is not asked; without a clipping ancestor the screen view is the
  // limit.
  return GetScreenView();
}

void CView::KeepInsideClipAncestor() {
  CView *ancestor = FindClipAncestor();
  if (ancestor == nullptr) return;
  const gfx::Rect outer = ancestor->GetBounds(), inner = GetBounds();
  if (inner.left < outer.left) {
    // The overhang is added to the relative position: a right edge at 120 against a limit of 100
    // moves x by -20. Only one side per axis is corrected, the left or top one first.
    SetX(x_ + (INT32)(outer.left - inner.left));
  } else if (inner.right > outer.right) {
    SetX(x_ + (INT32)(outer.right - inner.right));
  }
  if (inner.top < outer.top) {
    SetY(y_ + (INT32)(outer.top - inner.top));
  } else if (inner.bottom > outer.bottom) {
    SetY(y_ + (INT32)(outer.bottom - inner.bottom));
  }
}

}  // namespace vexo::toolkit
