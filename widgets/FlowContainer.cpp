/*
 * Nests a flow view inside the item's content view and gives it the layout that places and drags
 * the children. Property lists feed the scaled metrics to that layout, and size changes of the
 * content view are passed on to the flow view. A release ends the drag, re-links the children and
 * then brings the focus chain into the same order, so that the arrow keys step through the items
 * as they appear on screen.
 */
#include "widgets/FlowContainer.h"

#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/loop/GuiManager.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

RefPtr<CFlowContainer> CFlowContainer::Make(CView *parent) {
  CFlowContainer *flow = new (std::nothrow) CFlowContainer();
  if (flow == nullptr) return nullptr;
  flow->Build(parent);
  return RefPtr<CFlowContainer>::Adopt(flow);
}

void CFlowContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  RefPtr<CView> flow = CView::Make(contentView_);
  flowView_ = flow.Get();
  if (flowView_ == nullptr) return;
  RefPtr<CFlowLayout> layout = CFlowLayout::Make();
  layout_ = layout.Get();
  if (layout_ != nullptr) flowView_->SetLayout(layout_);
}

void CFlowContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (layout_ == nullptr || flowView_ == nullptr) return;
  // The metric is made signed before scaling and the product loses its fraction: 5 at a scale of
  // 1.5 becomes 7.
  layout_->SetPlace(4, (INT32)((INT32)Metrics[2] * gToolkit.ScaleX));
  layout_->SetPlace(5, (INT32)((INT32)Metrics[3] * gToolkit.ScaleY));
  layout_->SetPlace(6, (INT32)((INT32)Metrics[4] * gToolkit.ScaleX));
  layout_->SetPlace(7, (INT32)((INT32)Metrics[5] * gToolkit.ScaleY));
  flowView_->Relayout();
}

void CFlowContainer::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (flowView_ != nullptr && contentView_ != nullptr) flowView_->SetWidth(contentView_->GetWidth());
}

void CFlowContainer::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (flowView_ != nullptr && contentView_ != nullptr) flowView_->SetHeight(contentView_->GetHeight());
}

// A child's release reaches the container through its parents.
void CFlowContainer::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // Drop comes first: when it reports no drop, neither the links nor the focus chain are touched.
  // If the re-linking fails, the chain also stays as it was.
  if (layout_ == nullptr || !layout_->Drop()) return;
  std::vector<CView *> order;
  if (layout_->RelinkInScreenOrder(order) != EFI_SUCCESS) return;
  ReorderFocusToMatch(*this, order);
}

BOOLEAN CFlowContainer::OnKey(UINT32 action) {
  UINT32 direction = 0;
  switch ((EngineAction)action) {
    case EngineAction::Left:
    case EngineAction::Up: direction = kFocusPrevious; break;
    case EngineAction::Right:
    case EngineAction::Down: direction = kFocusNext; break;
    case EngineAction::End: direction = kFocusLastEnabled; break;
    case EngineAction::Home: direction = kFocusFirstEntry; break;
    default: return FALSE;
  }
  CView *target = FindFocusTarget(direction);
  if (target != nullptr) FocusViewInListeners(GetGuiManager(), target);
  // Home counts as handled even when no target is found, while the other keys are then returned to
  // the caller as unhandled.
  return target != nullptr || (EngineAction)action == EngineAction::Home;
}

VOID ReorderFocusToMatch(CSetupItem &Container, const std::vector<CView *> &Order) {
  std::vector<CView *> focusable;
  if (CheckPoolRoom(Order.size() * sizeof(CView *)) != EFI_SUCCESS) return;
  focusable.reserve(Order.size());
  for (CView *view : Order) {
    // Hidden views are left out as well as unfocusable ones, without changing the order of the
    // rest.
    if (view->IsFocusable() && view->IsVisible()) focusable.push_back(view);
  }
  // With nothing focusable the existing chain is left alone instead of being given an empty list.
  if (!focusable.empty()) Container.ReorderFocusChain(focusable.data(), focusable.size());
}

}  // namespace vexo::widgets
