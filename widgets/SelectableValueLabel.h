// A value row as a free-standing item (kind 1013): Enter or a click sends the owner event 9;
// Tab travels on to the parent views; other keys navigate as any item's do.
#pragma once

#include "widgets/ValueLabel.h"

namespace vexo::widgets {

class CSelectableValueLabel final : public CValueLabel {
 public:
  // As wide as the parent view, with a holder that sends the owner event 9 (row index 0).
  static toolkit::RefPtr<CSelectableValueLabel> Make(toolkit::CView *parent);

  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;

 private:
  CSelectableValueLabel() = default;
};

}  // namespace vexo::widgets
