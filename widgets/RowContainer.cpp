/*
 * Builds a row from a content view with two siblings inside it, a bar and a layout view, and keeps
 * their sizes in step with the row's own view. Properties feed the layout's places and mode, the
 * layout's extent comes back as a height through OnHeightChanged, and messages from the items
 * drive the highlight and the focus. The navigation mode read in ApplyProperties decides in
 * OnMessage whether a navigation message is used here or sent on upwards. Parts made in Build can
 * be missing after a failed allocation, so the later methods test the pointers first.
 */
#include "widgets/RowContainer.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "widgets/ContainerMessages.h"
#include "widgets/FocusSearch.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/PropertyRecord.h"
#include "widgets/MemberListener.h"
#include "widgets/OwnerEvent.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

// Gives null only when the row object itself cannot be allocated; a failure inside Build still
// returns a row, with some of its parts missing.
toolkit::RefPtr<CRowContainer> CRowContainer::Make(CView *parent) {
  CRowContainer *row = new (std::nothrow) CRowContainer();
  if (row == nullptr) return nullptr;
  row->Build(parent);
  return toolkit::RefPtr<CRowContainer>::Adopt(row);
}

void CRowContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  // The bar first, so the items draw over it.
  RefPtr<CView> bar = CView::Make(contentView_);
  // Only a raw pointer is kept: the content view, passed as the parent, owns the bar once the
  // local reference ends.
  barView_ = bar.Get();
  RefPtr<CView> layoutView = CView::Make(contentView_);
  layoutView_ = layoutView.Get();
  RefPtr<CFieldRowLayout> layout = CFieldRowLayout::Make();
  layout_ = layout.Get();
  if (layoutView_ != nullptr && layout_ != nullptr) layoutView_->SetLayout(layout_);
  if (barView_ != nullptr) barView_->SetY(contentView_->GetY() + kRowBarInset);
  contentView_->SetClip(FALSE);
}

void CRowContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    if (record->Id != 407) continue;
    UINT32 value = 0;
    // A record shorter than four bytes fills the low bytes and leaves the rest zero; a longer one
    // is cut to its first four.
    std::memcpy(&value, record->Value(), record->Size < sizeof(value) ? record->Size : sizeof(value));
    navigationMode_ = value;  // the last one wins
  }
  CView *view = GetView();
  if (view == nullptr || layoutView_ == nullptr || layout_ == nullptr) return;
  const float sx = gToolkit.ScaleX, sy = gToolkit.ScaleY;
  // The inner cast reads the metric as signed and the outer one drops the fraction after scaling:
  // 5 at a scale of 1.5 becomes 7.
  layout_->SetPlace(4, (INT32)((INT32)Metrics[2] * sx));
  layout_->SetPlace(5, (INT32)((INT32)Metrics[3] * sy));
  layout_->SetPlace(6, (INT32)((INT32)Metrics[4] * sx));
  layout_->SetPlace(7, (INT32)((INT32)Metrics[5] * sy));
  layout_->SetMode(navigationMode_);
  // The layout has to run before OnHeightChanged, which reads the extent it computes.
  layoutView_->Relayout();
  if (view->IsAutoHeight()) {
    layoutView_->SetAutoHeight(TRUE);
    // The flag holds Attach's result, so a later pass over the properties attaches again only if
    // that result was false.
    if (!listening_) listening_ = CMemberListener<CRowContainer>::Attach(layoutView_, kObserveRelayout, this,
                                                                         &CRowContainer::OnLayoutChanged);
    OnHeightChanged();
  } else if (contentView_ != nullptr) {
    contentView_->SetHeight(view->GetHeight());
    layoutView_->SetHeight(view->GetHeight());
  }
}

// With auto height the size comes up from the layout's extent; otherwise it comes down from the
// row's view, less the inset at both ends.
void CRowContainer::OnHeightChanged() {
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr || layoutView_ == nullptr) return;
  if (layoutView_->IsAutoHeight()) {
    const INT32 extent = layout_ != nullptr ? layout_->ContentExtent() : -1;
    if (extent != lastExtent_) {
      // Stored before the heights are set, so that a relayout set off by SetHeight comes back
      // here, finds the same extent and stops.
      lastExtent_ = extent;
      contentView_->SetHeight(extent < 0 ? 0 : extent);
      layoutView_->SetHeight(extent < 0 ? 0 : extent);
    }
  } else {
    contentView_->SetHeight(view->GetHeight() - 2 * VerticalInset);
    layoutView_->SetHeight(contentView_->GetHeight());
  }
  const INT32 content = contentView_->GetHeight();
  // The inset is left free above and below: a content height of 40 gives a bar of 34, and 5 or
  // less gives 0 instead of a negative height.
  if (barView_ != nullptr) barView_->SetHeight(content > 5 ? content - 2 * kRowBarInset : 0);
}

void CRowContainer::OnWidthChanged() {
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr) return;
  contentView_->SetWidth(view->GetWidth() - 2 * HorizontalInset);
  if (layoutView_ != nullptr) layoutView_->SetWidth(contentView_->GetWidth());
  if (barView_ != nullptr) barView_->SetWidth(contentView_->GetWidth());
}

void CRowContainer::OnYChanged() {
  if (barView_ != nullptr && contentView_ != nullptr) barView_->SetY(contentView_->GetY() + kRowBarInset);
}

void CRowContainer::PostToContainer(UINT32 message) {
  if (GetView() != nullptr) GetView()->SendMessageUp(message);
}

// The second image (324, or a package image 368 with id 373) stands in for the bar colour.
BOOLEAN CRowContainer::HasSecondImage() const { return ImageKeys[1].Present || ImageIds[1] != 0; }

// A colour of zero leaves the bar as it is; it does not clear it. With a second image the colour
// plays no part.
void CRowContainer::ShowHighlight(UINT32 color) {
  if (HasSecondImage()) {
    if (GetView() != nullptr) GetView()->SetShowImage(TRUE);
  } else if (color != 0 && barView_ != nullptr) {
    barView_->SetBackgroundColor(color);
  }
}

void CRowContainer::HideHighlight() {
  if (HasSecondImage()) {
    if (GetView() != nullptr) GetView()->SetShowImage(FALSE);
  } else if (barView_ != nullptr) {
    barView_->SetBackgroundColor(0);
  }
}

// Searches the row's items from the one after (or before) the item that last had focus, then
// wraps to the row's first (or last) item; each search visits a view at most once, and the
// second one may give the focus back to the current item.
void CRowContainer::MoveFocusInRow(BOOLEAN forward) {
  if (layoutView_ == nullptr) return;
  CView *active = GetView() != nullptr ? GetView()->GetLinkedView() : nullptr;
  CView *found = FindFocusableAfter(layoutView_, active, forward);
  if (found == nullptr) found = FindFocusableWrapped(layoutView_, active, forward);
  if (found != nullptr) FocusViewInListeners(GetGuiManager(), found);
}

void CRowContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr) return;
  switch (message) {
    case kMessageChildChanged:
      PassChildChanged(view);
      return;
    case kMessageIgnored: return;
    case kMessageNavigateLeft:
    case kMessageNavigateRight:
      if (navigationMode_ == 0) {
        PostToContainer(message);
      } else {
        MoveFocusInRow(message == kMessageNavigateRight);
      }
      return;
    case kMessageNavigateTab:
      // Tab stays in the row only in mode 1, while Left and Right stay in any mode but 0. In mode
      // 2, for example, the arrows move inside the row and Tab goes on to the container.
      if (navigationMode_ == 1) {
        MoveFocusInRow(TRUE);
      } else {
        PostToContainer(message);
      }
      return;
    case kMessageChildFocused:
      // The focused item must be linked before the row's view replaces it in FocusedView, or the
      // row would be linked to itself. MoveFocusInRow starts its search from this link.
      view->SetLinkedView(gToolkit.FocusedView);
      gToolkit.FocusedView = view;
      PostToContainer(message);
      SendOwnerEvent(this, kEventRowFocus, nullptr, FocusRule::Any);
      rowFocused_ = TRUE;
      ShowHighlight(Colors[kBackgroundFocused]);
      return;
    case kMessageChildUnfocused: {
      PostToContainer(message);
      UINT32 detail = kRowUnfocusedDetail;
      // The same event as on gaining the focus; the detail, null there, tells the two apart.
      SendOwnerEvent(this, kEventRowFocus, &detail, FocusRule::Any);
      rowFocused_ = FALSE;
      // Losing the focus clears the bar even while the pointer stays over the row.
      HideHighlight();
      return;
    }
    case kMessageChildHovered:
      rowHovered_ = TRUE;
      // A focused row keeps the focus colour under the pointer, and an unfocused row without a
      // hover colour borrows it.
      ShowHighlight(!rowFocused_ && Colors[kBackgroundHovered] != 0 ? Colors[kBackgroundHovered]
                                                                   : Colors[kBackgroundFocused]);
      return;
    case kMessageChildUnhovered:
      rowHovered_ = FALSE;
      if (!rowFocused_) HideHighlight();
      return;
    default: PostToContainer(message); return;
  }
}

}  // namespace vexo::widgets
