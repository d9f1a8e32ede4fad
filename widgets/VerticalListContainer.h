// The scrolling list of a page's rows (kind 2002): its children stacked in a scrolled view by a
// vertical linear layout inside a kinetic scroller; Up and Down move the focus to the previous
// or next focusable item (Home and End at the ends), Page Up and Page Down move by one
// viewport, Home and End go to the ends, and the focused item is kept in view by a 100-ms
// scroll.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "widgets/KineticScroller.h"
#include "widgets/LinearLayout.h"

namespace vexo::widgets {

// Key 25: as End, but the last item is only told focus gained and lost (a page that appended
// an entry).
inline constexpr UINT32 kActionShowLastEntry = 25;

class CVerticalListContainer final : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CVerticalListContainer"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CVerticalListContainer> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  toolkit::CView *GetContentView() const override { return scrolled_; }

  CKineticScroller *GetScroller() const { return scroller_; }
  CLinearLayout *GetLayout() const { return layout_; }
  // The scroll margin (property 347, unscaled).
  INT32 ScrollMargin() const { return margin_; }

 private:
  CVerticalListContainer() = default;
  void Build(toolkit::CView *parent);

  void StepFocus(BOOLEAN forward);
  void PageUp();
  void PageDown();
  // The end's view (first or last visible child) scrolled to and, unless only shown, focused.
  void GoToEnd(BOOLEAN last, BOOLEAN focus);
  // After a page move: the first focusable view whose top lies strictly inside the list.
  void FocusFirstInside();
  void ShowFocused();
  BOOLEAN IsInsideScrolledView(const toolkit::CView *view) const;
  INT32 MarginY() const;
  INT32 MarginX() const;

  CKineticScroller *scroller_ = nullptr;  // owned by its viewport
  toolkit::CView *scrolled_ = nullptr;    // owned by the viewport
  CLinearLayout *layout_ = nullptr;       // owned by the scrolled view
  INT32 margin_ = 0;
};

}  // namespace vexo::widgets
