/*
 * Keeps the fan curve's points in order while one is dragged. Each child added to the area becomes
 * a point with an observer on x and one on y; a change calls DragFanPoint or ClampFanPointDuty,
 * which correct the position against the neighbours, have the editor repainted and show the
 * tooltip. The corrections go through the same observed setters, so they write just when the
 * position really differs.
 */
#include "widgets/FanPointLayout.h"

#include "engine/format/WideFormat.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/ViewHolder.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/text/TooltipBox.h"
#include "toolkit/view/View.h"
#include "toolkit/view/ViewObserver.h"
#include "widgets/FanCurveCoordinates.h"

namespace vexo::widgets {

using toolkit::CView;
using toolkit::CViewHolder;

namespace {

// Null for a missing view, for a view without a widget and for a widget that is not a view holder.
CViewHolder *HolderOf(CView *view) {
  toolkit::CWidget *widget = view != nullptr ? view->GetDelegate() : nullptr;
  return widget != nullptr ? widget->AsViewHolder() : nullptr;
}

// The nearest ancestor view with a widget: the editor's own view.
CView *OwnerView(CView *view) {
  for (CView *v = view != nullptr ? view->GetParent() : nullptr; v != nullptr; v = v->GetParent()) {
    if (v->GetDelegate() != nullptr) return v;
  }
  return nullptr;
}

// The position is set from whole degrees, so a corrected point lands on a degree's pixel: 20
// degrees gives x 99.
void PutAtTemperature(CView *point, INT32 temperature) {
  const INT32 x = FanXOfTemperature(temperature);
  if (point->GetX() != x) point->SetX(x);
}

void PutAtY(CView *point, INT32 y) {
  if (point->GetY() != y) point->SetY(y);
}

// Counts the point's width, so that neighbours are kept apart by their edges: at x 100 with a
// width of 20 the right edge reads 24 degrees.
INT32 RightEdgeTemperature(const CView *point) { return FanTemperatureAt(point->GetX() + point->GetWidth()); }

CView *TooltipView() {
  return toolkit::gToolkit.RepaintManager != nullptr ? toolkit::gToolkit.RepaintManager->TooltipView : nullptr;
}

}  // namespace

void CFanPointLayout::SetPlace(UINT32 place, INT32 value) {
  if (place >= 4 && place <= 7) Margins[place - 4] = value;
}

void CFanPointLayout::OnChildAdded(CView *view, CView *child) {
  if (view == nullptr || child == nullptr) return;
  child->SetPointerTarget(TRUE);
  child->SetLayoutNeutral(TRUE);
  if (CViewHolder *item = HolderOf(child)) {
    item->MoveMode = TRUE;
    item->MoveTracker().SetMode(toolkit::kDragBoth);
  }
  area_ = view;
  Listener *x = Listener::Add(child, toolkit::kObserveX, this, &CFanPointLayout::DragFanPoint);
  Listener *y = Listener::Add(child, toolkit::kObserveY, this, &CFanPointLayout::ClampFanPointDuty);
  if (count_ < kFanPointRoom) {
    // Points are kept in the order they were added. The clamps take index order as left to right,
    // so the children must be added that way.
    points_[count_] = child;
    listeners_[count_][0] = x;
    listeners_[count_][1] = y;
    ++count_;
  }
  // A point stays hidden until the editor's SetFanCurveMode shows it.
  child->SetVisible(FALSE);
}

void CFanPointLayout::Forget(UINTN index) {
  CView *point = points_[index];
  for (Listener *listener : listeners_[index]) {
    // The observers must go while the point's pointer is still in its slot, because the shift
    // below overwrites it.
    if (listener != nullptr) point->RemoveObserver(listener);
  }
  // Closes the gap and keeps the order: removing point 1 of five moves 2, 3 and 4 down to 1, 2 and
  // 3.
  for (UINTN i = index; i + 1 < count_; ++i) {
    points_[i] = points_[i + 1];
    listeners_[i][0] = listeners_[i + 1][0];
    listeners_[i][1] = listeners_[i + 1][1];
  }
  --count_;
  points_[count_] = nullptr;
  listeners_[count_][0] = listeners_[count_][1] = nullptr;
}

void CFanPointLayout::OnChildRemoved(CView *view, CView *child) {
  if (child == nullptr) return;
  for (UINTN i = 0; i < count_; ++i) {
    if (points_[i] == child) {
      Forget(i);
      break;
    }
  }
  child->SetLayoutNeutral(FALSE);
  CViewHolder *item = HolderOf(child);
  if (item != nullptr) item->MoveMode = FALSE;
  // The child remains a pointer target if its item still needs the pointer for resizing or kinetic
  // movement.
  child->SetPointerTarget(item != nullptr && (item->ResizeMode || item->KineticMode));
}

// Forgets from the end, so no entry has to shift.
void CFanPointLayout::OnDetached(CView *view) {
  while (count_ > 0) Forget(count_ - 1);
  area_ = nullptr;
}

// The observers do not say which point moved, so the area's last child, the one in front, is taken
// as the dragged one. A result of -1 makes both clamps do nothing, as when dragging is off or the
// front child is hidden.
INT32 CFanPointLayout::DraggedIndex() const {
  if (!DragEnabled || area_ == nullptr) return -1;
  CView *front = area_->GetLastChild();
  if (front == nullptr || !front->IsVisible()) return -1;
  for (UINT16 i = 0; i < count_; ++i) {
    if (points_[i] == front) return i;
  }
  return -1;
}

// The limits depend on the index. Point 1 may go as far left as point 0 and point 3 as far right
// as point 4, while between the inner points kFanPointGap degrees are restored once their edges
// meet.
void CFanPointLayout::DragFanPoint() {
  const INT32 i = DraggedIndex();
  if (i < 0) return;
  CView *point = points_[i];
  CView *left = i > 0 ? points_[i - 1] : nullptr;
  CView *right = i + 1 < count_ ? points_[i + 1] : nullptr;
  const INT32 t = FanTemperatureAt(point->GetX());
  switch (i) {
    case 1:
      if (left != nullptr && point->GetX() < left->GetX()) {
        PutAtTemperature(point, FanTemperatureAt(left->GetX()));
      } else if (right != nullptr && FanTemperatureAt(right->GetX()) <= RightEdgeTemperature(point)) {
        PutAtTemperature(point, FanTemperatureAt(right->GetX()) - kFanPointGap);
      }
      break;
    case 2:
      // left exists here, since the index is at least 2.
      if (t <= RightEdgeTemperature(left)) {
        PutAtTemperature(point, FanTemperatureAt(left->GetX()) + kFanPointGap);
      } else if (right != nullptr && FanTemperatureAt(right->GetX()) <= RightEdgeTemperature(point)) {
        PutAtTemperature(point, FanTemperatureAt(right->GetX()) - kFanPointGap);
      }
      break;
    case 3:
      if (t <= RightEdgeTemperature(left)) {
        PutAtTemperature(point, FanTemperatureAt(left->GetX()) + kFanPointGap);
      } else if (right != nullptr && point->GetX() > right->GetX()) {
        PutAtTemperature(point, FanTemperatureAt(right->GetX()));
      }
      break;
    default:
      break;
  }
  AfterMove(point);
}

// Keeps duty from falling as temperature rises. y grows downward, so a larger y is a lower duty
// and y may not increase from left to right.
void CFanPointLayout::ClampFanPointDuty() {
  const INT32 i = DraggedIndex();
  if (i < 0) return;
  CView *point = points_[i];
  const INT32 bottom = area_->GetY() + area_->GetHeight() - point->GetHeight();
  if (point->GetY() > bottom) PutAtY(point, bottom);
  else if (point->GetY() < area_->GetY()) PutAtY(point, area_->GetY());
  if (i > 0) {
    CView *first = points_[0];
    // The hidden first point is the floor: the dragged point cannot go below its duty.
    if (!first->IsVisible() && point->GetY() > first->GetY()) PutAtY(point, first->GetY());
    // Takes the points on the left down along with the dragged one. With y 200, 150 and 100 for
    // points 1 to 3, dragging point 3 to 170 moves point 2 to 170 and stops at point 1, which
    // already lies lower.
    for (INT32 j = i - 1; j >= 0 && points_[j]->IsVisible(); --j) {
      if (points_[j]->GetY() >= point->GetY()) break;
      PutAtY(points_[j], point->GetY());
    }
  }
  if (i + 1 < count_) {
    CView *last = points_[count_ - 1];
    // The hidden last point is the ceiling in the same way, and the loop below lifts the points on
    // the right.
    if (!last->IsVisible() && point->GetY() < last->GetY()) PutAtY(point, last->GetY());
    for (INT32 j = i + 1; j < count_ && points_[j]->IsVisible(); ++j) {
      if (points_[j]->GetY() <= point->GetY()) break;
      PutAtY(points_[j], point->GetY());
    }
  }
  AfterMove(point);
}

void CFanPointLayout::AfterMove(CView *point) {
  // The curve is drawn by the editor and not by the points, so the editor's view has to be
  // repainted after a move.
  if (CView *editor = OwnerView(area_)) editor->InvalidateContent();
  ShowFanTooltip(point);
}

VOID ShowFanTooltip(CView *Point) {
  CViewHolder *item = HolderOf(Point);
  // Positions also change without a drag, as when the snapshot is restored, and those moves show
  // no tooltip.
  if (item == nullptr || !item->GetDragSnapshot().IsDragging()) return;
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  CView *tooltip = TooltipView();
  if (manager == nullptr || tooltip == nullptr) return;
  const INT32 cx = manager->PointerX, cy = manager->PointerY;
  // 57 is the 32 pixels below the pointer plus the height of 25. Too near the right or bottom
  // edge, the tooltip is left as it was.
  if (cx + 115 >= (INT32)toolkit::gToolkit.ScreenWidth || cy + 57 >= (INT32)toolkit::gToolkit.ScreenHeight) return;
  tooltip->SetX(cx);
  tooltip->SetY(cy + 32);
  tooltip->SetWidth(140);
  tooltip->SetHeight(25);
  tooltip->SetVisible(TRUE);
  tooltip->BringToFront();
  CHAR16 text[64] = {};
  // A point at x 248 and y 123 reads 50 degrees and 50 percent.
  FormatWideText(text, u"Temperature: %d\u00B0C\nFan Power Duty: %d%%", (INT64)FanTemperatureAt(Point->GetX()),
                 (INT64)FanDutyPercentAt(Point->GetY()));
  toolkit::CWidget *box = tooltip->GetDelegate();
  // The widget's class is checked first, because the static_cast below does not check it.
  if (box != nullptr && box->IsKindOf(toolkit::CTooltipBox::kClass)) {
    static_cast<toolkit::CTooltipBox *>(box)->SetText(text);
  }
}

// Undoes what ShowFanTooltip set: position, size, visibility and place in front. The editor calls
// it when the pointer is released.
VOID HideFanTooltip() {
  CView *tooltip = TooltipView();
  if (tooltip == nullptr) return;
  tooltip->SetX(0);
  tooltip->SetY(0);
  tooltip->SetWidth(0);
  tooltip->SetHeight(0);
  tooltip->SetVisible(FALSE);
  tooltip->SendToBack();
  tooltip->InvalidateContent();
}

}  // namespace vexo::widgets
