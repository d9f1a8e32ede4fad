// What the reorderable containers' layouts share: every child is a move-mode pointer target
// outside the automatic re-layout, followed by three listeners (x changed, y changed, brought
// to front); the pressed child is picked up with its slot as home, swaps places with a
// neighbour it is dragged past half of, and snaps to its slot on release. The screen order of
// the children is what the containers hand on.
#pragma once

#include "widgets/ItemLayout.h"
#include "widgets/MemberListener.h"

#include "toolkit/items/Placement.h"

#include <vector>

namespace vexo::widgets {

class CDragOrderLayout : public CItemLayout {
 public:
  void OnChildAdded(toolkit::CView *view, toolkit::CView *child) override;
  void OnChildRemoved(toolkit::CView *view, toolkit::CView *child) override;
  void OnDetached(toolkit::CView *view) override;
  // The containers re-link their children on release; the append and order places do nothing.
  void ApplyOrder(toolkit::CView *view) override {}

  // The release: the child picked up by this press goes to its slot (home, which a swap made
  // the neighbour's old slot). False when no child was picked up.
  BOOLEAN Drop();
  // The children in screen order: the visible ones by position, then the hidden ones in their
  // child order. Every child is in it once.
  EFI_STATUS ScreenOrder(std::vector<toolkit::CView *> &order) const;
  // Re-links the container's children in screen order (and lays out again).
  EFI_STATUS RelinkInScreenOrder(std::vector<toolkit::CView *> &order);

  toolkit::CView *Dragged() const { return dragged_; }
  BOOLEAN IsPickedUp() const { return pickedUp_; }
  INT32 HomeX() const { return homeX_; }
  INT32 HomeY() const { return homeY_; }
  UINT32 ItemCount() const { return itemCount_; }

 protected:
  CDragOrderLayout() = default;

  virtual void StepX() = 0;
  virtual void StepY() = 0;
  // True when a comes before b on screen.
  virtual BOOLEAN ComesBefore(const toolkit::CView *a, const toolkit::CView *b) const = 0;
  // A neighbour the dragged child may swap with (the flow keeps swaps on the dragged row).
  virtual BOOLEAN MaySwapWith(const toolkit::CView *neighbour) const { return TRUE; }

  // A child is being dragged by a press that picked it up.
  BOOLEAN Dragging() const;
  // Holds the dragged child between low and the container's size less low on the axis; true
  // when it had to be moved.
  BOOLEAN ClampAlong(toolkit::Axis axis, INT32 low);
  // Swaps the dragged child with the first visible neighbour before it in child order that it
  // was dragged past half of, forwards or backwards of home on the axis.
  void SwapAlong(toolkit::Axis axis);
  // Holds the dragged child at home on the axis.
  void HoldAtHome(toolkit::Axis axis);

  toolkit::CView *container_ = nullptr;

 private:
  using Listener = CMemberListener<CDragOrderLayout>;
  struct Followed {
    toolkit::CView *child;
    Listener *listeners[3];
  };
  void PickUp();
  void RunStepX() { StepX(); }
  void RunStepY() { StepY(); }
  void StopFollowing(toolkit::CView *child);

  toolkit::CView *dragged_ = nullptr;
  INT32 homeX_ = 0;
  INT32 homeY_ = 0;
  BOOLEAN pickedUp_ = FALSE;
  UINT32 itemCount_ = 0;
  std::vector<Followed> followed_;
};

}  // namespace vexo::widgets
