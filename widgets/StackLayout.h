// The tree node's child-area layout: the visible children top to bottom, 20 px right of the x
// offset, from the top offset with the spacing between them; it reports the content's extent.
// Places: 4 x offset, 5 top offset, 7 spacing.
#pragma once

#include "widgets/ItemLayout.h"

#include "toolkit/view/RefPtr.h"

namespace vexo::widgets {

inline constexpr INT32 kStackIndent = 20;

class CStackLayout final : public CItemLayout {
 public:
  static toolkit::RefPtr<CStackLayout> Make();

  void SetPlace(UINT32 place, INT32 value) override;
  void Relayout(toolkit::CView *view) override;
  void OnChildAdded(toolkit::CView *view, toolkit::CView *child) override;
  void OnChildRemoved(toolkit::CView *view, toolkit::CView *child) override;

  INT32 XOffset() const { return xOffset_; }
  INT32 TopOffset() const { return topOffset_; }
  INT32 Spacing() const { return spacing_; }
  UINT32 ChildCount() const { return childCount_; }
  // The item that last took the focus (the tree node keeps it).
  UINTN CurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(UINTN index) { currentIndex_ = index; }

 private:
  CStackLayout() = default;
  INT32 xOffset_ = 0;
  INT32 topOffset_ = 0;
  INT32 spacing_ = 0;
  UINT32 childCount_ = 0;
  UINTN currentIndex_ = 0;
};

}  // namespace vexo::widgets
