/*
 * Places a view's children one after another along one axis, using settings that Make and SetPlace
 * only store; they take effect at the next Relayout.
 */
#include "widgets/LinearLayout.h"

#include "toolkit/view/View.h"

#include <new>

namespace vexo::widgets {

using toolkit::CView;

toolkit::RefPtr<CLinearLayout> CLinearLayout::Make(BOOLEAN vertical) {
  CLinearLayout *layout = new (std::nothrow) CLinearLayout();
  if (layout != nullptr) layout->orientation_ = vertical ? 1 : 0;
  return toolkit::RefPtr<CLinearLayout>::Adopt(layout);
}

void CLinearLayout::SetPlace(UINT32 place, INT32 value) {
  switch (place) {
    case 8: orientation_ = value; break;
    case 9: startOffset_ = value; break;
    case 10: spacing_ = value; break;
    default: break;
  }
}

void CLinearLayout::Relayout(CView *view) {
  PlacingScope scope(*this);
  if (view == nullptr || !scope.Entered()) return;
  // Start 5, spacing 2 and heights 20 and 30 put the children at 5 and 27.
  INT32 p = startOffset_;
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    // A skipped child takes neither room nor spacing, so hiding one closes the gap.
    if (!child->IsVisible() || child->IsLayoutNeutral()) continue;
    if (IsVertical()) {
      child->SetY(p);
      p += child->GetHeight() + spacing_;
    } else {
      child->SetX(p);
      p += child->GetWidth() + spacing_;
    }
  }
}

}  // namespace vexo::widgets
