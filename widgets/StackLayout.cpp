/*
 * Stacks the visible children in one pass, then measures what they cover in a second pass and
 * keeps the result as the extent. Offsets and spacing set through SetPlace take effect at the next
 * Relayout.
 */
#include "widgets/StackLayout.h"

#include "toolkit/view/View.h"

#include <new>

namespace vexo::widgets {

using toolkit::CView;

toolkit::RefPtr<CStackLayout> CStackLayout::Make() {
  return toolkit::RefPtr<CStackLayout>::Adopt(new (std::nothrow) CStackLayout());
}

void CStackLayout::SetPlace(UINT32 place, INT32 value) {
  switch (place) {
    case 4: xOffset_ = value; break;
    case 5: topOffset_ = value; break;
    case 7: spacing_ = value; break;
    default: break;
  }
}

void CStackLayout::Relayout(CView *view) {
  PlacingScope scope(*this);
  // A call that the scope does not let in leaves the positions and the extent as they were.
  if (view == nullptr || !scope.Entered()) return;
  INT32 y = topOffset_;
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    child->SetX(xOffset_ + kStackIndent);
    child->SetY(y);
    y += child->GetHeight() + spacing_;
  }
  // The extent over the visible children; top and bottom start at 0 unless the first is visible.
  CView *first = view->GetFirstChild();
  INT32 top = 0, bottom = 0;
  if (first != nullptr && first->IsVisible()) {
    top = first->GetY();
    bottom = first->GetY() + first->GetHeight();
  }
  for (CView *child = first; child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    if (child->GetY() < top) top = child->GetY();
    if (child->GetY() + child->GetHeight() > bottom) bottom = child->GetY() + child->GetHeight();
  }
  // The top offset is counted again at both ends, the spacing after the last child is not. With
  // top offset 5, spacing 10 and heights 20 and 30, the children sit at 5 and 35, bottom is 65,
  // and the extent is 60 + 10 = 70. No visible child gives 0.
  extent_ = top == bottom ? 0 : bottom - top + 2 * topOffset_;
}

void CStackLayout::OnChildAdded(CView *view, CView *child) {
  ++childCount_;
  CItemLayout::OnChildAdded(view, child);
}

void CStackLayout::OnChildRemoved(CView *view, CView *child) {
  // The count is unsigned; the test keeps it from wrapping below zero.
  if (childCount_ > 0) --childCount_;
  CItemLayout::OnChildRemoved(view, child);
}

}  // namespace vexo::widgets
