// The flow container's layout: the visible children left to right from the margins, wrapping
// into a new row like words when the next one would not fit; the dragged child swaps with a
// neighbour on its row and is held inside the margins on both axes.
// Places: 4 left margin, 5 top margin, 6 horizontal gap, 7 vertical gap.
#pragma once

#include "widgets/DragOrderLayout.h"

#include "toolkit/view/RefPtr.h"

namespace vexo::widgets {

class CFlowLayout final : public CDragOrderLayout {
 public:
  static toolkit::RefPtr<CFlowLayout> Make();

  void SetPlace(UINT32 place, INT32 value) override;
  void Relayout(toolkit::CView *view) override;

  INT32 LeftMargin() const { return left_; }
  INT32 TopMargin() const { return top_; }

 private:
  CFlowLayout() = default;
  void StepX() override;
  void StepY() override;
  // Reading order: by row, then left to right.
  BOOLEAN ComesBefore(const toolkit::CView *a, const toolkit::CView *b) const override;
  BOOLEAN MaySwapWith(const toolkit::CView *neighbour) const override;

  INT32 left_ = 0;
  INT32 top_ = 0;
  INT32 gapX_ = 0;
  INT32 gapY_ = 0;
};

}  // namespace vexo::widgets
