#include "widgets/ReorderLayout.h"

#include "engine/core/Memory.h"
#include "toolkit/view/View.h"

#include <algorithm>
#include <new>

namespace vexo::widgets {

using toolkit::Axis;
using toolkit::CView;

toolkit::RefPtr<CReorderLayout> CReorderLayout::Make() {
  return toolkit::RefPtr<CReorderLayout>::Adopt(new (std::nothrow) CReorderLayout());
}

void CReorderLayout::SetPlace(UINT32 place, INT32 value) {
  switch (place) {
    case 8: orientation_ = value; break;
    case 9: start_ = value; break;
    case 10: spacing_ = value; break;
    default: break;
  }
}

// The extent runs from the first visible child's near edge to the last one's far edge, with
// the start offset at both ends; 0 when nothing is visible.
void CReorderLayout::Relayout(CView *view) {
  PlacingScope scope(*this);
  if (view == nullptr || !scope.Entered()) return;
  const Axis axis = IsVertical() ? Axis::Y : Axis::X;
  INT32 p = start_;
  INT32 first = 0, last = 0;
  BOOLEAN any = FALSE;
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    const INT32 size = axis == Axis::Y ? child->GetHeight() : child->GetWidth();
    if (axis == Axis::Y) child->SetY(p);
    else child->SetX(p);
    if (!any) first = p;
    any = TRUE;
    last = p + size;
    p += size + spacing_;
  }
  const INT32 extent = last == first ? 0 : last - first + 2 * start_;
  if (axis == Axis::Y) verticalExtent_ = extent;
  else horizontalExtent_ = extent;
}

void CReorderLayout::StepX() {
  if (!Dragging()) return;
  if (IsVertical()) HoldAtHome(Axis::X);
  else StepAlong(Axis::X);
}

void CReorderLayout::StepY() {
  if (!Dragging()) return;
  if (IsVertical()) StepAlong(Axis::Y);
  else HoldAtHome(Axis::Y);
}

// Kept inside the stack view's own bounds (a scrolled stack does not let the item leave), else
// a swap with the neighbour it passed.
void CReorderLayout::StepAlong(Axis axis) {
  if (ClampAlong(axis, start_)) return;
  SwapAlong(axis);
}

BOOLEAN CReorderLayout::ComesBefore(const CView *a, const CView *b) const {
  return IsVertical() ? a->GetY() < b->GetY() : a->GetX() < b->GetX();
}

void CReorderLayout::OnChildRemoved(CView *view, CView *child) {
  bound_.erase(std::remove(bound_.begin(), bound_.end(), child), bound_.end());
  CDragOrderLayout::OnChildRemoved(view, child);
}

void CReorderLayout::OnDetached(CView *view) {
  bound_.clear();
  CDragOrderLayout::OnDetached(view);
}

EFI_STATUS CReorderLayout::Bind(const std::vector<CView *> &views) {
  bound_.clear();
  if (CheckPoolRoom(views.size() * sizeof(CView *)) != EFI_SUCCESS) return EFI_OUT_OF_RESOURCES;
  bound_ = views;
  return EFI_SUCCESS;
}

BOOLEAN CReorderLayout::IsBound(const CView *view) const {
  return std::find(bound_.begin(), bound_.end(), view) != bound_.end();
}

}  // namespace vexo::widgets
