/*
 * Passes a child's change or focus up the view tree, after bringing the layout order or the focus
 * links up to date.
 */
#include "widgets/ContainerMessages.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/view/View.h"

namespace vexo::widgets {

VOID PassChildChanged(toolkit::CView *ContainerView) {
  if (ContainerView == nullptr) return;
  if (toolkit::CView *parent = ContainerView->GetParent(); parent != nullptr && parent->GetLayout() != nullptr) {
    parent->GetLayout()->ApplyOrder(parent);
  }
  ContainerView->SendMessageUp(toolkit::kMessageChildChanged);
}

VOID TakeChildFocus(toolkit::CView *ContainerView, ChainEnd End) {
  if (ContainerView == nullptr) return;
  // The old focused view must be linked before the container replaces it, or the container would
  // link to itself.
  ContainerView->SetLinkedView(toolkit::gToolkit.FocusedView);
  toolkit::gToolkit.FocusedView = ContainerView;
  ContainerView->SendMessageUp(toolkit::kMessageChildFocused);
  if (End == ChainEnd::Mark) ContainerView->MarkLinkedChainEnd();
}

}  // namespace vexo::widgets
