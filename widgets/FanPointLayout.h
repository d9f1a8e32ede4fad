// The layout of the fan-curve editor's point area: it places nothing (each point keeps its own
// x and y) but makes every point a free, draggable pointer target and follows it with two
// listeners: an x change runs DragFanPoint (temperatures stay 5 degrees apart, inside the fixed
// ends), a y change runs ClampFanPointDuty (the point stays in the area and duties never fall
// from left to right). Room for 11 points; a further one is neither followed nor kept.
#pragma once

#include <uefi/Uefi.h>

#include "widgets/ItemLayout.h"
#include "widgets/MemberListener.h"

namespace vexo::widgets {

inline constexpr UINTN kFanPointRoom = 11;
inline constexpr INT32 kFanPointGap = 5;  // degrees between neighbouring points

class CFanPointLayout final : public CItemLayout {
 public:
  CFanPointLayout() = default;

  void Relayout(toolkit::CView *view) override {}
  void OnChildAdded(toolkit::CView *view, toolkit::CView *child) override;
  void OnChildRemoved(toolkit::CView *view, toolkit::CView *child) override;
  void OnDetached(toolkit::CView *view) override;
  void ApplyOrder(toolkit::CView *view) override {}
  // Places 4-7: the left, top, right and bottom margins.
  void SetPlace(UINT32 place, INT32 value) override;

  // The listeners' work on the front-most child (the point a press raised).
  void DragFanPoint();
  void ClampFanPointDuty();

  UINT16 PointCount() const { return count_; }
  toolkit::CView *Point(UINTN index) const { return index < count_ ? points_[index] : nullptr; }
  BOOLEAN DragEnabled = TRUE;
  INT32 Margins[4] = {};  // left, top, right, bottom

 private:
  using Listener = CMemberListener<CFanPointLayout>;
  // The table index of the front-most child when it is a visible point and dragging is on;
  // -1 otherwise.
  INT32 DraggedIndex() const;
  // Repaints the editor and shows the dragged point's tooltip.
  void AfterMove(toolkit::CView *point);
  void Forget(UINTN index);

  toolkit::CView *area_ = nullptr;
  toolkit::CView *points_[kFanPointRoom] = {};
  Listener *listeners_[kFanPointRoom][2] = {};
  UINT16 count_ = 0;
};

// The tooltip of a point being dragged: "Temperature: t°C" and "Fan Power Duty: d%" at the
// cursor, unless it would leave the screen (115 px to the right, 57 px down).
VOID ShowFanTooltip(toolkit::CView *Point);
// Hides the session's tooltip (no size, invisible, behind its siblings).
VOID HideFanTooltip();

}  // namespace vexo::widgets
