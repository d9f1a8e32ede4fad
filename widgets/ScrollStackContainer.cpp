// The scroll stack: construction, properties, sizes, the bound ids and the release.
#include "widgets/ScrollStackContainer.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "widgets/FlowContainer.h"
#include "widgets/IdList.h"
#include "widgets/MemberListener.h"
#include "widgets/OwnerEvent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

// The scroller moves its content on both axes, each bounded by the content's overhang.
inline constexpr UINT32 kScrollBothAxes = 2;

RefPtr<CScrollStackContainer> CScrollStackContainer::Make(CView *parent) {
  CScrollStackContainer *stack = new (std::nothrow) CScrollStackContainer();
  if (stack == nullptr) return nullptr;
  stack->Build(parent);
  return RefPtr<CScrollStackContainer>::Adopt(stack);
}

// Nests three views: the content view, the scroller's viewport in it, and the stack view in the
// viewport. A layer that cannot be made ends the build, and the later methods test for the missing
// parts.
void CScrollStackContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  RefPtr<CKineticScroller> scroller = CKineticScroller::Make(contentView_, kScrollBothAxes);
  scroller_ = scroller.Get();
  if (scroller_ == nullptr || scroller_->GetView() == nullptr) {
    // A scroller without a view counts as none, so the other methods can use its GetView() after
    // testing scroller_ alone.
    scroller_ = nullptr;
    return;
  }
  RefPtr<CView> stack = CView::Make(scroller_->GetView());
  stackView_ = stack.Get();
  if (stackView_ == nullptr) return;
  RefPtr<CReorderLayout> layout = CReorderLayout::Make();
  layout_ = layout.Get();
  if (layout_ != nullptr) stackView_->SetLayout(layout_);
  scroller_->AttachContent(stackView_);
}

void CScrollStackContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (layout_ == nullptr || stackView_ == nullptr || scroller_ == nullptr) return;
  const UINT32 orientation = Metrics[0];
  const INT32 extra = (INT32)Metrics[1];
  CView *view = GetView();
  CView *viewport = scroller_->GetView();
  if (orientation == 0 || orientation == 1) {
    // The two numberings are opposite: metric 0 means vertical here, while the layout's place 8
    // takes 1 for vertical.
    const BOOLEAN vertical = orientation == 0;
    const float scale = vertical ? gToolkit.ScaleY : gToolkit.ScaleX;
    layout_->SetPlace(8, vertical ? 1 : 0);
    layout_->SetPlace(9, (INT32)((INT32)Metrics[6] * scale));
    layout_->SetPlace(10, (INT32)((INT32)Metrics[7] * scale));
    // All three views take the item's size, with the signed extra added across the stack only: a
    // vertical stack in a 200 wide item with an extra of 10 becomes 210 wide.
    for (CView *v : {contentView_, viewport, stackView_}) {
      if (vertical) {
        v->SetHeight(view->GetHeight());
        v->SetWidth(view->GetWidth() + extra);
      } else {
        v->SetWidth(view->GetWidth());
        v->SetHeight(view->GetHeight() + extra);
      }
    }
    if (!following_) {
      following_ = CMemberListener<CScrollStackContainer>::Attach(stackView_, kObserveRelayout, this,
                                                                   &CScrollStackContainer::FollowStackSize);
    }
  }
  // The relayout computes the extent that FollowStackSize reads, so it comes first. The direct
  // call applies the extent even if no listener was attached.
  stackView_->Relayout();
  FollowStackSize();
}

// Runs the size handler of the stack's own axis, as if the item had been resized, so that the new
// extent reaches the stack view.
void CScrollStackContainer::FollowStackSize() {
  if (IsHorizontal()) OnWidthChanged();
  else OnHeightChanged();
}

// The stack view takes the content's extent along the stack; the viewport the content view's
// size.
void CScrollStackContainer::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (layout_ == nullptr || stackView_ == nullptr || scroller_ == nullptr) return;
  if (Metrics[0] == 0) {
    const INT32 extent = layout_->VerticalExtent();
    if (extent != lastVerticalExtent_) {
      // Remembered before the height is set, so a relayout set off by SetHeight finds no change
      // and does not set it again.
      lastVerticalExtent_ = extent;
      stackView_->SetHeight(extent < 0 ? 0 : extent);
    }
  }
  scroller_->GetView()->SetHeight(contentView_->GetHeight());
}

void CScrollStackContainer::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (layout_ == nullptr || stackView_ == nullptr || scroller_ == nullptr) return;
  if (IsHorizontal()) {
    const INT32 extent = layout_->HorizontalExtent();
    if (extent != lastHorizontalExtent_) {
      lastHorizontalExtent_ = extent;
      stackView_->SetWidth(extent < 0 ? 0 : extent);
    }
  }
  scroller_->GetView()->SetWidth(contentView_->GetWidth());
}

// The scroll position is the stack view's own offset in the viewport, so zero on both axes shows
// the start of the content.
void CScrollStackContainer::ResetScrollPosition() {
  if (layout_ == nullptr || stackView_ == nullptr) return;
  layout_->Relayout(stackView_);
  stackView_->SetX(0);
  stackView_->SetY(0);
}

void CScrollStackContainer::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  if (layout_ == nullptr || stackView_ == nullptr) return;
  UINTN count = 0;
  const UINT16 *ids = ReadIdList(data, length, &count);
  // Without a readable list the children keep their ids and the last binding stands.
  if (ids == nullptr) return;
  std::vector<CView *> bound;
  // The room is checked beforehand because reserve has no status to return when memory runs out.
  if (CheckPoolRoom(count * sizeof(CView *)) != EFI_SUCCESS) return;
  bound.reserve(count);
  // Ids go to the children by position, hidden ones included, until either side runs out. With
  // five children and three ids, the first three are bound and the other two keep the ids they
  // had.
  for (CView *child = stackView_->GetFirstChild(); child != nullptr && bound.size() < count;
       child = child->GetNextSibling()) {
    child->SetId(ids[bound.size()]);
    bound.push_back(child);
  }
  // Replaces the last binding; OnPrimaryUp later asks it which children to report.
  layout_->Bind(bound);
}

// A child's release reaches the stack through its parents: the picked-up item snaps into its
// slot, the items are re-linked in screen order, the focus chain follows, and the owner hears
// the bound ids in their new order.
void CScrollStackContainer::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (layout_ == nullptr || stackView_ == nullptr || stackView_->GetFirstChild() == nullptr) return;
  // When Drop returns false, the order, the focus chain and the owner are left alone.
  if (!layout_->Drop()) return;
  std::vector<CView *> order;
  if (layout_->RelinkInScreenOrder(order) != EFI_SUCCESS) return;
  ReorderFocusToMatch(*this, order);
  std::vector<UINT16> ids;
  if (CheckPoolRoom(order.size() * sizeof(UINT16)) != EFI_SUCCESS) return;
  ids.reserve(order.size());
  for (CView *view : order) {
    // Unbound children are re-linked with the rest but not reported: an order of 7, an unbound
    // child, 4 gives the owner 7, 4.
    if (layout_->IsBound(view)) ids.push_back((UINT16)view->GetId());
  }
  // The event carries a pointer into this list, so it is kept in the member and not in the local
  // vector, which ends with the call. The swap hands the previous list to the local one to be
  // freed.
  ids_.swap(ids);
  if (!ids_.empty()) SendOwnerEvent(this, kEventActivate, ids_.data(), FocusRule::Any);
}

}  // namespace vexo::widgets
