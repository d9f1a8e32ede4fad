/*
 * Lets the children of a container be reordered by dragging. Adding a child attaches its
 * listeners: being brought to front leads to PickUp, which records the dragged child and its home,
 * and a change of position runs the derived class's StepX or StepY. Those steps can use the clamp,
 * hold and swap helpers, which work on the dragged child and its home, so they need a picked-up
 * child and a container. Drop ends the drag, after which the screen order can be read or made the
 * child order.
 */
#include "widgets/DragOrderLayout.h"

#include "engine/core/Memory.h"
#include "toolkit/items/ViewHolder.h"
#include "toolkit/view/View.h"
#include "toolkit/view/ViewObserver.h"

#include <algorithm>

namespace vexo::widgets {

using toolkit::Axis;
using toolkit::CView;
using toolkit::CViewHolder;

namespace {

CViewHolder *HolderOf(CView *view) {
  toolkit::CWidget *widget = view != nullptr ? view->GetDelegate() : nullptr;
  return widget != nullptr ? widget->AsViewHolder() : nullptr;
}

INT32 Position(const CView *view, Axis axis) { return axis == Axis::X ? view->GetX() : view->GetY(); }
INT32 Size(const CView *view, Axis axis) { return axis == Axis::X ? view->GetWidth() : view->GetHeight(); }
void Place(CView *view, Axis axis, INT32 value) {
  // Moving a child can run the steps again through its listeners; that second pass finds the
  // position reached and ends here.
  if (Position(view, axis) == value) return;
  if (axis == Axis::X) view->SetX(value);
  else view->SetY(value);
}

}  // namespace

void CDragOrderLayout::OnChildAdded(CView *view, CView *child) {
  if (view == nullptr || child == nullptr) return;
  // Moving a child must not re-run the layout; ids come from the bound value.
  child->SetPointerTarget(TRUE);
  child->SetLayoutNeutral(TRUE);
  child->SetId(0);
  if (CViewHolder *item = HolderOf(child)) {
    item->MoveMode = TRUE;
    item->MoveTracker().SetMode(toolkit::kDragBoth);
  }
  container_ = view;
  Relayout(view);
  ++itemCount_;
  // Without room for the entry the child is still laid out and counted, but it gets no listeners,
  // so its moves run no steps.
  if (CheckPoolRoom((followed_.size() + 1) * sizeof(Followed)) != EFI_SUCCESS) return;
  followed_.push_back({child,
                       {Listener::Add(child, toolkit::kObserveX, this, &CDragOrderLayout::RunStepX),
                        Listener::Add(child, toolkit::kObserveY, this, &CDragOrderLayout::RunStepY),
                        Listener::Add(child, toolkit::kObserveBroughtToFront, this, &CDragOrderLayout::PickUp)}});
}

void CDragOrderLayout::StopFollowing(CView *child) {
  for (auto it = followed_.begin(); it != followed_.end(); ++it) {
    if (it->child != child) continue;
    for (Listener *listener : it->listeners) {
      if (listener != nullptr) child->RemoveObserver(listener);
    }
    // The erase invalidates the iterator, so the search must end here.
    followed_.erase(it);
    return;
  }
}

void CDragOrderLayout::OnChildRemoved(CView *view, CView *child) {
  if (child == nullptr) return;
  StopFollowing(child);
  // The release must not move a view that may be freed now.
  if (child == dragged_) {
    dragged_ = nullptr;
    pickedUp_ = FALSE;
  }
  child->SetLayoutNeutral(FALSE);
  CViewHolder *item = HolderOf(child);
  if (item != nullptr) item->MoveMode = FALSE;
  // Resizing and kinetic items need the pointer outside this layout too, so they stay pointer
  // targets.
  child->SetPointerTarget(item != nullptr && (item->ResizeMode || item->KineticMode));
  // The count is unsigned, so it must not go below zero.
  if (itemCount_ > 0) --itemCount_;
  Relayout(view);
}

// StopFollowing removes one entry for each call, which empties the list and takes the listeners
// off the children before the container is forgotten.
void CDragOrderLayout::OnDetached(CView *view) {
  while (!followed_.empty()) StopFollowing(followed_.back().child);
  dragged_ = nullptr;
  pickedUp_ = FALSE;
  container_ = nullptr;
}

// A press raises the child to the end of its siblings: the last visible child, when its move
// drag is running, is the one picked up, and its slot is read as home for every new press.
void CDragOrderLayout::PickUp() {
  if (container_ == nullptr) return;
  CView *last = container_->GetLastChild();
  while (last != nullptr && !last->IsVisible()) last = last->GetPreviousSibling();
  CViewHolder *item = HolderOf(last);
  if (item == nullptr || !item->MoveTracker().IsDragging()) return;
  // Being raised again during the same drag must not read home again, since the child may by then
  // be away from its slot.
  if (pickedUp_ && last == dragged_) return;
  dragged_ = last;
  homeX_ = last->GetX();
  homeY_ = last->GetY();
  pickedUp_ = TRUE;
}

BOOLEAN CDragOrderLayout::Dragging() const {
  if (!pickedUp_ || dragged_ == nullptr || container_ == nullptr) return FALSE;
  CViewHolder *item = HolderOf(dragged_);
  return item != nullptr && item->MoveTracker().IsDragging();
}

BOOLEAN CDragOrderLayout::Drop() {
  if (!pickedUp_ || dragged_ == nullptr) {
    pickedUp_ = FALSE;
    return FALSE;
  }
  // Cleared before the child is placed, so Dragging() is already FALSE when the snap changes its
  // position and runs the listeners.
  pickedUp_ = FALSE;
  Place(dragged_, Axis::X, homeX_);
  Place(dragged_, Axis::Y, homeY_);
  return TRUE;
}

BOOLEAN CDragOrderLayout::ClampAlong(Axis axis, INT32 low) {
  const INT32 p = Position(dragged_, axis), s = Size(dragged_, axis);
  // The highest position that keeps the far edge inside: a container of 300, low 10 and a child of
  // 50 give 240.
  const INT32 high = Size(container_, axis) - low - s;
  if (p < low) {
    Place(dragged_, axis, low);
    return TRUE;
  }
  if (p > high) {
    Place(dragged_, axis, high);
    return TRUE;
  }
  return FALSE;
}

void CDragOrderLayout::HoldAtHome(Axis axis) { Place(dragged_, axis, axis == Axis::X ? homeX_ : homeY_); }

void CDragOrderLayout::SwapAlong(Axis axis) {
  CView *d = dragged_;
  const INT32 p = Position(d, axis), half = Size(d, axis) / 2;
  const INT32 home = axis == Axis::X ? homeX_ : homeY_;
  // Nothing swaps until the child is half its own size from home: with home 100 and size 40,
  // forward starts at 120 and backward at 80.
  const BOOLEAN forward = p >= home + half;
  if (!forward && p + half > home) return;
  // The edge that leads in the direction of the drag. Moving forward, it must reach the middle of
  // the neighbour: one at 150 with size 40 is passed when the edge is at 170, so when the child is
  // at 130.
  const INT32 a = forward ? p + Size(d, axis) : p;
  for (CView *q = container_->GetFirstChild(); q != nullptr && q != d; q = q->GetNextSibling()) {
    if (!q->IsVisible() || !MaySwapWith(q)) continue;
    const INT32 qp = Position(q, axis), qHalf = Size(q, axis) / 2;
    const BOOLEAN past = forward ? (qp > home && a >= qp + qHalf) : (qp < home && qp + qHalf >= a);
    if (!past) continue;
    // The neighbour takes the dragged child's slot and its own slot becomes the new home.
    const INT32 qx = q->GetX(), qy = q->GetY();
    Place(q, Axis::X, homeX_);
    Place(q, Axis::Y, homeY_);
    // The new home is stored before the dragged child moves, because that move can run the steps
    // again and they compare against home.
    homeX_ = qx;
    homeY_ = qy;
    Place(d, Axis::X, qx);
    Place(d, Axis::Y, qy);
    return;
  }
}

EFI_STATUS CDragOrderLayout::ScreenOrder(std::vector<CView *> &order) const {
  order.clear();
  if (container_ == nullptr) return EFI_SUCCESS;
  UINTN count = 0;
  for (CView *child = container_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) ++count;
  // The room is checked for all the children, hidden ones included, and reserved at once, so the
  // pushes below do not grow the vector.
  if (CheckPoolRoom(count * sizeof(CView *)) != EFI_SUCCESS) return EFI_OUT_OF_RESOURCES;
  order.reserve(count);
  for (CView *child = container_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->IsVisible()) order.push_back(child);
  }
  // A stable sort keeps the child order for children that neither come before the other, so equal
  // positions do not shuffle.
  std::stable_sort(order.begin(), order.end(),
                   [this](const CView *a, const CView *b) { return ComesBefore(a, b) != FALSE; });
  for (CView *child = container_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) order.push_back(child);
  }
  return EFI_SUCCESS;
}

EFI_STATUS CDragOrderLayout::RelinkInScreenOrder(std::vector<CView *> &order) {
  const EFI_STATUS status = ScreenOrder(order);
  // On failure the children keep the links they had.
  if (status != EFI_SUCCESS) return status;
  RelinkChildren(container_, order);
  return EFI_SUCCESS;
}

}  // namespace vexo::widgets
