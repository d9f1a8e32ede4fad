#include "widgets/ContainerMessages.h"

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

}  // namespace vexo::widgets
