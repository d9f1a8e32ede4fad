// A horizontal line across the item (kind 1018): 2 px thick through the middle of the content,
// in property 305's colour or white.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/view/LinePainter.h"

namespace vexo::widgets {

inline constexpr INT32 kSeparatorThickness = 2;
inline constexpr UINT32 kSeparatorDefaultColor = 0xFFFFFFFF;

class CSeparatorLine final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CSeparatorLine> Make(toolkit::CView *parent);

  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  toolkit::CView *GetContentView() const override { return line_ != nullptr ? line_->GetView() : nullptr; }

 private:
  CSeparatorLine() = default;
  void Build(toolkit::CView *parent);
  void CentreLine();
  toolkit::CLinePainter *line_ = nullptr;  // owned by its view, a child of the content view
};

}  // namespace vexo::widgets
