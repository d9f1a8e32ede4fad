/*
 * Places visible children in wrapping rows and supplies the drag rules its base class asks for:
 * how a step moves on each axis, which child reads first and which neighbour may be swapped.
 * Children of one row share the same y, and both the reading order and the swap test rely on that
 * equality.
 */
#include "widgets/FlowLayout.h"

#include "toolkit/view/View.h"

#include <new>

namespace vexo::widgets {

using toolkit::Axis;
using toolkit::CView;

toolkit::RefPtr<CFlowLayout> CFlowLayout::Make() {
  return toolkit::RefPtr<CFlowLayout>::Adopt(new (std::nothrow) CFlowLayout());
}

void CFlowLayout::SetPlace(UINT32 place, INT32 value) {
  switch (place) {
    case 4: left_ = value; break;
    case 5: top_ = value; break;
    case 6: gapX_ = value; break;
    case 7: gapY_ = value; break;
    default: break;
  }
}

void CFlowLayout::Relayout(CView *view) {
  PlacingScope scope(*this);
  if (view == nullptr || !scope.Entered()) return;
  INT32 x = left_, y = top_, rowHeight = 0;
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    // The gap after a child counts too: with width 100, left margin 10 and gap 5, children 40 wide
    // start at 10 and 55 (55 + 40 + 5 = 100 still fits), and the third wraps.
    if (view->GetWidth() < x + child->GetWidth() + gapX_) {
      x = left_;
      y += rowHeight + gapY_;
      rowHeight = 0;
    }
    child->SetX(x);
    child->SetY(y);
    if (child->GetHeight() > rowHeight) rowHeight = child->GetHeight();
    x += child->GetWidth() + gapX_;
  }
}

void CFlowLayout::StepX() {
  if (!Dragging()) return;
  // A child held at the margin does not swap in the same step.
  if (ClampAlong(Axis::X, left_)) return;
  SwapAlong(Axis::X);
}

// No swapping across rows: the child is only kept inside the margins.
void CFlowLayout::StepY() {
  if (Dragging()) ClampAlong(Axis::Y, top_);
}

BOOLEAN CFlowLayout::ComesBefore(const CView *a, const CView *b) const {
  if (a->GetY() != b->GetY()) return a->GetY() < b->GetY();
  return a->GetX() < b->GetX();
}

BOOLEAN CFlowLayout::MaySwapWith(const CView *neighbour) const { return neighbour->GetY() == HomeY(); }

}  // namespace vexo::widgets
