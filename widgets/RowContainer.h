// One question row (kind 2004): its prompt and value items packed by a field-row layout, a bar
// (or the second image) that shows focus and hover, owner event 3 when an item gains or loses
// the focus, and by navigation mode (property 407) Left, Right and Tab moving the focus inside
// the row or going on to the row's container. It has no class identity.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "widgets/FieldRowLayout.h"

namespace vexo::widgets {

inline constexpr INT32 kRowBarInset = 3;

class CRowContainer final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CRowContainer> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnYChanged() override;
  void OnMessage(UINT32 message) override;
  BOOLEAN OnKey(UINT32 action) override { return FALSE; }
  toolkit::CView *GetContentView() const override { return layoutView_; }

  toolkit::CView *GetBarView() const { return barView_; }
  CFieldRowLayout *GetLayout() const { return layout_; }
  UINT32 NavigationMode() const { return navigationMode_; }
  BOOLEAN RowFocused() const { return rowFocused_; }
  BOOLEAN RowHovered() const { return rowHovered_; }

 private:
  CRowContainer() = default;
  void Build(toolkit::CView *parent);
  // The row's own height listener: the layout view re-ran its layout.
  void OnLayoutChanged() { OnHeightChanged(); }
  // Moves the focus to the next (or previous) focusable item of the row, wrapping.
  void MoveFocusInRow(BOOLEAN forward);
  BOOLEAN HasSecondImage() const;
  void ShowHighlight(UINT32 color);
  void HideHighlight();
  void PostToContainer(UINT32 message);

  toolkit::CView *layoutView_ = nullptr;  // owned by the content view
  toolkit::CView *barView_ = nullptr;
  CFieldRowLayout *layout_ = nullptr;     // owned by the layout view
  INT32 lastExtent_ = -1;
  BOOLEAN rowHovered_ = FALSE;
  BOOLEAN rowFocused_ = FALSE;
  BOOLEAN listening_ = FALSE;
  UINT32 navigationMode_ = 0;
};

}  // namespace vexo::widgets
