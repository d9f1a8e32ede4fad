// The sideways list (kind 2003): tab bars and button strips. Its items are lined up by a
// horizontal linear layout in a scrolled view inside a kinetic scroller of orientation 2; Left
// and Right move the focus, wrapping to the other end unless property 400 says not to (then
// the end is handed to the container), the focused item is kept in view by the 100-ms scroll,
// and with property 388 the newly focused item is activated (Enter) as the focus moves.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "widgets/KineticScroller.h"
#include "widgets/LinearLayout.h"

namespace vexo::widgets {

class CHorizontalListContainer final : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CHorizontalListContainer"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CHorizontalListContainer> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  toolkit::CView *GetContentView() const override { return scrolled_; }

  CKineticScroller *GetScroller() const { return scroller_; }
  CLinearLayout *GetLayout() const { return layout_; }
  BOOLEAN ActivatesOnFocus() const { return activateOnFocus_; }
  BOOLEAN NoWrap() const { return noWrap_; }

 private:
  CHorizontalListContainer() = default;
  void Build(toolkit::CView *parent);

  BOOLEAN Step(BOOLEAN forward);
  BOOLEAN GoToEnd(BOOLEAN last);
  // The newly focused view gets the focus and, with property 388, Enter.
  void FocusAndActivate(toolkit::CView *view);
  BOOLEAN IsInsideScrolledView(const toolkit::CView *view) const;
  // The scroll margin: property 347 at the x scale.
  INT32 Margin() const;

  CKineticScroller *scroller_ = nullptr;  // owned by its viewport
  toolkit::CView *scrolled_ = nullptr;    // owned by the viewport
  CLinearLayout *layout_ = nullptr;       // owned by the scrolled view
  BOOLEAN activateOnFocus_ = FALSE;
  BOOLEAN noWrap_ = FALSE;
};

}  // namespace vexo::widgets
