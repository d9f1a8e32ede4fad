// A bound 32-bit value shown as a bar (kind 1012): its width is the value's whole percentage
// of the maximum (0 counts as 100, above the maximum a full bar) of the item width less 2.
#pragma once

#include "toolkit/items/SetupItem.h"

namespace vexo::widgets {

inline constexpr UINT32 kProgressBarColor = 0xFFF08040;
inline constexpr UINT32 kProgressTrackColor = 0xFFFFFFFF;

// The bar's width for the value: ((width - 2) x whole percentage) / 100, the percentage taken
// in 64 bits and capped at 100.
INT32 ProgressBarWidth(INT32 itemWidth, UINT32 value, UINT32 maximum);

class CProgressBar final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CProgressBar> Make(toolkit::CView *parent);

  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  // The second value is the maximum (0: 100), not a size: the value is one 32-bit number.
  void SetData(VOID *data, UINT32 maximum) override;
  void SetState(UINT32 state) override;
  toolkit::CView *GetContentView() const override { return GetView(); }

  toolkit::CView *GetBarView() const { return bar_; }

 private:
  CProgressBar() = default;
  void Build(toolkit::CView *parent);
  toolkit::CView *bar_ = nullptr;  // owned by the content view
};

}  // namespace vexo::widgets
