/*
 * Keeps a container's children in an array of plain pointers that decides their order on screen.
 * Adding or removing a child updates the array and lays out again. ApplyOrder builds the complete
 * list of children from the array, and RelinkChildren writes it into the sibling links before the
 * layout runs.
 */
#include "widgets/ItemLayout.h"

#include "engine/core/Memory.h"
#include "toolkit/view/View.h"

#include <algorithm>

namespace vexo::widgets {

using toolkit::CView;

EFI_STATUS CItemLayout::AppendItem(CView *child) {
  if (child == nullptr) return EFI_INVALID_PARAMETER;
  if (items_.size() >= capacity_) {
    const UINTN grown = capacity_ + kLayoutItemGrowth;
    // The room is checked before the vector grows, so an error leaves the array and capacity_ as
    // they were.
    const EFI_STATUS status = CheckPoolRoom((grown + 1) * sizeof(CView *));
    if (status != EFI_SUCCESS) return status;
    items_.reserve(grown + 1);
    capacity_ = grown;
  } else if (items_.capacity() < capacity_ + 1) {
    // capacity_ starts at 200 with no storage behind it, so the first append reserves 201 entries
    // here. The 201st child takes the branch above and raises capacity_ to 400.
    const EFI_STATUS status = CheckPoolRoom((capacity_ + 1) * sizeof(CView *));
    if (status != EFI_SUCCESS) return status;
    items_.reserve(capacity_ + 1);
  }
  items_.push_back(child);
  return EFI_SUCCESS;
}

void CItemLayout::OnChildAdded(CView *view, CView *child) {
  AppendItem(child);
  Relayout(view);
}

void CItemLayout::OnChildRemoved(CView *view, CView *child) {
  // The child may be freed right after: the array must not name it any more.
  items_.erase(std::remove(items_.begin(), items_.end(), child), items_.end());
  Relayout(view);
}

void CItemLayout::ApplyOrder(CView *view) {
  if (view == nullptr || items_.empty()) return;
  // The children in their new order: the array's (those still under the view), then the rest.
  std::vector<CView *> order;
  if (CheckPoolRoom((items_.size() + 16) * sizeof(CView *)) != EFI_SUCCESS) return;
  order.reserve(items_.size());
  for (CView *item : items_) {
    // A child listed twice would tie the sibling chain into a loop, so repeats are dropped.
    if (item->GetParent() == view && std::find(order.begin(), order.end(), item) == order.end()) order.push_back(item);
  }
  for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (std::find(order.begin(), order.end(), child) == order.end()) order.push_back(child);
  }
  RelinkChildren(view, order);
}

void CItemLayout::RelinkChildren(CView *view, const std::vector<CView *> &order) {
  if (view == nullptr || order.empty()) return;
  for (UINTN i = 0; i < order.size(); ++i) {
    order[i]->SetPreviousSibling(i > 0 ? order[i - 1] : nullptr);
    order[i]->SetNextSibling(i + 1 < order.size() ? order[i + 1] : nullptr);
  }
  view->SetFirstChild(order.front());
  view->SetLastChild(order.back());
  Relayout(view);
}

}  // namespace vexo::widgets
