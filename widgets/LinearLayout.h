// The lists' layout: the visible children that take part in layout lined up along one axis
// from the start offset with the spacing between them; the cross axis is left alone.
// Places: 8 orientation (0 horizontal, other vertical), 9 start offset, 10 spacing.
#pragma once

#include "widgets/ItemLayout.h"

#include "toolkit/view/RefPtr.h"

namespace vexo::widgets {

class CLinearLayout final : public CItemLayout {
 public:
  static toolkit::RefPtr<CLinearLayout> Make(BOOLEAN vertical = TRUE);

  void SetPlace(UINT32 place, INT32 value) override;
  void Relayout(toolkit::CView *view) override;

  BOOLEAN IsVertical() const { return orientation_ != 0; }
  INT32 StartOffset() const { return startOffset_; }
  INT32 Spacing() const { return spacing_; }

 private:
  CLinearLayout() = default;
  INT32 orientation_ = 0;
  INT32 startOffset_ = 0;
  INT32 spacing_ = 0;
};

}  // namespace vexo::widgets
