// The scroll stack's layout: the visible children one after another along one axis from the
// start offset with the spacing between them, the content's extent on that axis, and the drag
// along the axis with swaps while the cross axis is held at home. It keeps which children the
// bound value gave ids to.
// Places: 8 orientation (1 vertical, 0 horizontal), 9 start offset, 10 spacing.
#pragma once

#include "widgets/DragOrderLayout.h"

#include "toolkit/view/RefPtr.h"

namespace vexo::widgets {

class CReorderLayout final : public CDragOrderLayout {
 public:
  static toolkit::RefPtr<CReorderLayout> Make();

  void SetPlace(UINT32 place, INT32 value) override;
  void Relayout(toolkit::CView *view) override;
  void OnChildRemoved(toolkit::CView *view, toolkit::CView *child) override;
  void OnDetached(toolkit::CView *view) override;

  BOOLEAN IsVertical() const { return orientation_ != 0; }
  INT32 StartOffset() const { return start_; }
  INT32 Spacing() const { return spacing_; }
  INT32 VerticalExtent() const { return verticalExtent_; }
  INT32 HorizontalExtent() const { return horizontalExtent_; }

  // The children that carry ids of the bound value (replacing the last binding).
  EFI_STATUS Bind(const std::vector<toolkit::CView *> &views);
  BOOLEAN IsBound(const toolkit::CView *view) const;

 private:
  CReorderLayout() = default;
  void StepX() override;
  void StepY() override;
  void StepAlong(toolkit::Axis axis);
  BOOLEAN ComesBefore(const toolkit::CView *a, const toolkit::CView *b) const override;

  INT32 orientation_ = 1;
  INT32 start_ = 0;
  INT32 spacing_ = 0;
  INT32 verticalExtent_ = -1;
  INT32 horizontalExtent_ = -1;
  std::vector<toolkit::CView *> bound_;
};

}  // namespace vexo::widgets
