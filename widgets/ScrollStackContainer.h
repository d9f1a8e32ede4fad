// A container of kind 2007: a scrolling stack of items along one axis (property 340: 0
// vertical, 1 horizontal) that the user reorders by dragging, such as the boot priority. The
// bound value (a 202 id list) gives the first children their ids; when a drag ends, the items
// are re-linked in their new screen order, the focus chain follows, and the owner gets event 9
// with the bound ids in the new order.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "widgets/KineticScroller.h"
#include "widgets/ReorderLayout.h"

#include <vector>

namespace vexo::widgets {

class CScrollStackContainer final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CScrollStackContainer> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  // A 202 id list gives the first children, in child order, its ids.
  void SetData(VOID *data, UINT32 length) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  toolkit::CView *GetContentView() const override { return stackView_; }

  // Lays the items out again and scrolls back to the start (after page code rebuilt them).
  void ResetScrollPosition();

  CKineticScroller *GetScroller() const { return scroller_; }
  CReorderLayout *GetLayout() const { return layout_; }
  // The ids of the last event 9, in the order it reported.
  const std::vector<UINT16> &ReportedIds() const { return ids_; }
  // Keys that run past either end are posted to the container while this is set.
  BOOLEAN PassKeys = TRUE;

 private:
  CScrollStackContainer() = default;
  void Build(toolkit::CView *parent);
  BOOLEAN IsHorizontal() const { return Metrics[0] == 1; }
  toolkit::Axis StackAxis() const { return IsHorizontal() ? toolkit::Axis::X : toolkit::Axis::Y; }
  INT32 ArrowMargin() const;
  INT32 EndMargin() const;
  BOOLEAN IsInStack(const toolkit::CView *view) const;
  void Step(BOOLEAN forward);
  BOOLEAN GoToEnd(BOOLEAN last);
  void FollowStackSize();
  void Post(UINT32 message);

  CKineticScroller *scroller_ = nullptr;  // owned by its viewport
  toolkit::CView *stackView_ = nullptr;   // owned by the viewport
  CReorderLayout *layout_ = nullptr;      // owned by the stack view
  INT32 lastVerticalExtent_ = -1;
  INT32 lastHorizontalExtent_ = -1;
  BOOLEAN following_ = FALSE;
  std::vector<UINT16> ids_;
};

}  // namespace vexo::widgets
