// The question row's first-fit packer: layout-neutral children stay put as obstacles, and every
// other child goes to the first free place from the left margin, stepping right past an
// obstacle and wrapping below it; in mode 3 it packs from the right edge leftwards. Places:
// 4 left margin, 5 top margin, 6 horizontal gap, 7 vertical gap (negative gaps count as 0).
#pragma once

#include "widgets/ItemLayout.h"

#include "toolkit/view/RefPtr.h"

namespace vexo::widgets {

inline constexpr UINT32 kPackFromRight = 3;
inline constexpr INT32 kRightPackMargin = 10;
inline constexpr INT32 kRightPackGap = 15;

class CFieldRowLayout final : public CItemLayout {
 public:
  static toolkit::RefPtr<CFieldRowLayout> Make();

  void SetPlace(UINT32 place, INT32 value) override;
  void Relayout(toolkit::CView *view) override;
  void SetMode(UINT32 mode) { mode_ = mode; }
  UINT32 Mode() const { return mode_; }

 private:
  CFieldRowLayout() = default;
  void PackFromLeft(toolkit::CView *view, std::vector<toolkit::CView *> &placed);
  void PackFromRight(toolkit::CView *view, std::vector<toolkit::CView *> &placed);
  void MeasureExtent(toolkit::CView *view);

  INT32 leftMargin_ = 0;
  INT32 topMargin_ = 0;
  INT32 horizontalGap_ = 0;
  INT32 verticalGap_ = 0;
  UINT32 mode_ = 0;
};

}  // namespace vexo::widgets
