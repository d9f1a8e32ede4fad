#include "widgets/FieldRowLayout.h"

#include "engine/core/Memory.h"
#include "toolkit/view/View.h"

#include <new>

namespace vexo::widgets {

using toolkit::CView;

namespace {

gfx::Rect RectOf(const CView *view) {
  return gfx::Rect::FromXYWH((float)view->GetX(), (float)view->GetY(), (float)view->GetWidth(),
                             (float)view->GetHeight());
}

// The first placed view whose rectangle truly overlaps the candidate (touching edges and empty
// rectangles do not), or null.
const CView *FirstOverlap(const std::vector<CView *> &placed, INT32 x, INT32 y, INT32 w, INT32 h) {
  const gfx::Rect candidate = gfx::Rect::FromXYWH((float)x, (float)y, (float)w, (float)h);
  for (const CView *view : placed) {
    if (candidate.Intersects(RectOf(view))) return view;
  }
  return nullptr;
}

}  // namespace

toolkit::RefPtr<CFieldRowLayout> CFieldRowLayout::Make() {
  return toolkit::RefPtr<CFieldRowLayout>::Adopt(new (std::nothrow) CFieldRowLayout());
}

void CFieldRowLayout::SetPlace(UINT32 place, INT32 value) {
  switch (place) {
    case 4: leftMargin_ = value; break;
    case 5: topMargin_ = value; break;
    case 6: horizontalGap_ = value < 0 ? 0 : value; break;
    case 7: verticalGap_ = value < 0 ? 0 : value; break;
    default: break;
  }
}

// Each step moves the candidate strictly right (or left in mode 3) or strictly down past an
// obstacle, so the packing ends; the bound only guards against a view tree changing under it.
void CFieldRowLayout::PackFromLeft(CView *view, std::vector<CView *> &placed) {
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->IsLayoutNeutral()) continue;
    const INT32 w = child->GetWidth(), h = child->GetHeight();
    INT32 x = leftMargin_, y = topMargin_;
    for (UINTN steps = 0; steps <= (placed.size() + 1) * (placed.size() + 1); ++steps) {
      const CView *obstacle = FirstOverlap(placed, x, y, w, h);
      if (obstacle == nullptr) break;
      x = obstacle->GetX() + obstacle->GetWidth() + horizontalGap_;
      if (x + w > view->GetWidth()) {
        x = leftMargin_;
        y = obstacle->GetY() + obstacle->GetHeight() + verticalGap_;
      }
    }
    child->SetX(x);
    child->SetY(y);
    placed.push_back(child);
  }
}

void CFieldRowLayout::PackFromRight(CView *view, std::vector<CView *> &placed) {
  for (CView *child = view->GetLastChild(); child != nullptr; child = child->GetPreviousSibling()) {
    if (child->IsLayoutNeutral()) continue;
    const INT32 w = child->GetWidth(), h = child->GetHeight();
    INT32 x = view->GetWidth() - w - kRightPackMargin, y = view->GetHeight() - h;
    for (UINTN steps = 0; steps <= (placed.size() + 1) * (placed.size() + 1); ++steps) {
      const CView *obstacle = FirstOverlap(placed, x, y, w, h);
      if (obstacle == nullptr) break;
      x = obstacle->GetX() - w - kRightPackGap;
      if (x < 0) {
        x = leftMargin_;
        y = obstacle->GetY() + obstacle->GetHeight() + verticalGap_;
      }
    }
    child->SetX(x);
    child->SetY(y);
    placed.push_back(child);
  }
}

// The extent over the leading run of visible children (the scan stops at the first hidden one).
void CFieldRowLayout::MeasureExtent(CView *view) {
  INT32 top = 0, bottom = 0;
  BOOLEAN first = TRUE;
  for (CView *child = view->GetFirstChild(); child != nullptr && child->IsVisible(); child = child->GetNextSibling()) {
    const INT32 childTop = child->GetY(), childBottom = child->GetY() + child->GetHeight();
    if (first || childTop < top) top = childTop;
    if (first || childBottom > bottom) bottom = childBottom;
    first = FALSE;
  }
  extent_ = bottom == top ? 0 : bottom - top + 2 * topMargin_;
}

void CFieldRowLayout::Relayout(CView *view) {
  PlacingScope scope(*this);
  if (view == nullptr || !scope.Entered()) return;
  // Room for every child of the view: the list can never outgrow it.
  UINTN children = 0;
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) ++children;
  std::vector<CView *> placed;
  if (CheckPoolRoom(children * sizeof(CView *)) != EFI_SUCCESS) return;
  placed.reserve(children);
  const BOOLEAN fromRight = mode_ == kPackFromRight;
  // Obstacles first, in the order the packing walks the children.
  for (CView *child = fromRight ? view->GetLastChild() : view->GetFirstChild(); child != nullptr;
       child = fromRight ? child->GetPreviousSibling() : child->GetNextSibling()) {
    if (child->IsLayoutNeutral()) placed.push_back(child);
  }
  if (fromRight) {
    PackFromRight(view, placed);
  } else {
    PackFromLeft(view, placed);
  }
  MeasureExtent(view);
}

}  // namespace vexo::widgets
