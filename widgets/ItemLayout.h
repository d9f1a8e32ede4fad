// The base of the containers' layout managers: the array of the children in the order they
// were added (no references held), growing by 200 entries, and the re-linking of a view's
// children in that order. Setter places 4-10 are class-specific; a place a class does not use
// does nothing.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/view/LayoutManager.h"

#include <vector>

namespace vexo::toolkit {
class CView;
}

namespace vexo::widgets {

inline constexpr UINTN kLayoutItemGrowth = 200;

class CItemLayout : public toolkit::CLayoutManager {
 public:
  virtual void SetPlace(UINT32 place, INT32 value) {}

  // Appends the child (EFI_OUT_OF_RESOURCES when the array cannot grow).
  EFI_STATUS AppendItem(toolkit::CView *child);
  // Re-links the view's children in the array's order (children the array does not hold keep
  // their order after them), then lays out again. Nothing without a view or items.
  void ApplyOrder(toolkit::CView *view) override;

  // A new child is appended and placed; a removed one leaves the array and the rest are placed.
  void OnChildAdded(toolkit::CView *view, toolkit::CView *child) override;
  void OnChildRemoved(toolkit::CView *view, toolkit::CView *child) override;
  void OnAttached(toolkit::CView *view) override {}
  void OnDetached(toolkit::CView *view) override {}

  UINTN ItemCount() const { return items_.size(); }
  UINTN ItemCapacity() const { return capacity_; }
  toolkit::CView *Item(UINTN index) const { return index < items_.size() ? items_[index] : nullptr; }
  // The extent of the content of the last layout; -1 before the first (classes that have one).
  INT32 ContentExtent() const { return extent_; }

 protected:
  CItemLayout() = default;

  // Moving a child makes its view ask for a layout again; the layout already running places
  // every child, so such a nested request is dropped.
  class PlacingScope {
   public:
    explicit PlacingScope(CItemLayout &layout) : layout_(layout), entered_(!layout.placing_) { layout.placing_ = TRUE; }
    ~PlacingScope() {
      if (entered_) layout_.placing_ = FALSE;
    }
    bool Entered() const { return entered_; }

   private:
    CItemLayout &layout_;
    bool entered_;
  };

  // Re-links the view's children in the order given (which holds each of them once) and
  // lays out again.
  void RelinkChildren(toolkit::CView *view, const std::vector<toolkit::CView *> &order);

  INT32 extent_ = -1;

 private:
  BOOLEAN placing_ = FALSE;
  std::vector<toolkit::CView *> items_;
  UINTN capacity_ = kLayoutItemGrowth;
};

}  // namespace vexo::widgets
