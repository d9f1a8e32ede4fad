// A container of kind 2006 that shows its items left to right in rows that wrap like words and
// lets the user reorder them by dragging: on release the items are re-linked in reading order
// and the focus chain follows it. Left/Up and Right/Down step through the focus chain, Home and
// End go to its ends; there is no wrap-around.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "widgets/FlowLayout.h"

namespace vexo::widgets {

class CFlowContainer final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CFlowContainer> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  toolkit::CView *GetContentView() const override { return flowView_; }

  CFlowLayout *GetLayout() const { return layout_; }

 private:
  CFlowContainer() = default;
  void Build(toolkit::CView *parent);

  toolkit::CView *flowView_ = nullptr;  // owned by the content view
  CFlowLayout *layout_ = nullptr;       // owned by the flow view
};

// The views of the order that take part in the focus chain (focusable ones), handed to the key
// listeners so that the chain follows the order. Shared by the reorderable containers.
VOID ReorderFocusToMatch(toolkit::CSetupItem &Container, const std::vector<toolkit::CView *> &Order);

}  // namespace vexo::widgets
