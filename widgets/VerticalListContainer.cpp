// The vertical list: construction, properties, sizes and its child messages.
#include "widgets/VerticalListContainer.h"

#include "toolkit/ToolkitState.h"
#include "engine/text/EngineAction.h"
#include "toolkit/items/ItemMessages.h"
#include "widgets/ContainerMessages.h"
#include "widgets/ScrolledContent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

toolkit::RefPtr<CVerticalListContainer> CVerticalListContainer::Make(CView *parent) {
  CVerticalListContainer *list = new (std::nothrow) CVerticalListContainer();
  if (list == nullptr) return nullptr;
  list->Build(parent);
  return toolkit::RefPtr<CVerticalListContainer>::Adopt(list);
}

void CVerticalListContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  // As high as its rows; its width is the list's.
  const ScrolledContent parts = BuildScrolledContent(contentView_, kScrollVertical, [](CView *scrolled) {
    scrolled->SetAutoHeight(TRUE);
    scrolled->SetAutoWidth(FALSE);
  });
  scroller_ = parts.Scroller;
  scrolled_ = parts.Scrolled;
  layout_ = parts.Layout;
}

void CVerticalListContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  margin_ = (INT32)Metrics[7];
  if (layout_ == nullptr || scrolled_ == nullptr) return;
  layout_->SetPlace(9, (INT32)((INT32)Metrics[6] * gToolkit.ScaleX));
  layout_->SetPlace(10, (INT32)(margin_ * gToolkit.ScaleX));
  scrolled_->Relayout();
}

INT32 CVerticalListContainer::MarginY() const { return (INT32)(margin_ * gToolkit.ScaleY); }
INT32 CVerticalListContainer::MarginX() const { return (INT32)(margin_ * gToolkit.ScaleX); }

void CVerticalListContainer::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  const INT32 width = GetContentWidth();
  if (scrolled_ != nullptr && !scrolled_->IsAutoWidth()) scrolled_->SetWidth(width);
  if (scroller_ != nullptr) scroller_->GetView()->SetWidth(width);
}

void CVerticalListContainer::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  // The scrolled view keeps the height of its children.
  if (scroller_ != nullptr) scroller_->GetView()->SetHeight(GetContentHeight());
}

BOOLEAN CVerticalListContainer::IsInsideScrolledView(const CView *view) const {
  return IsInsideView(view, scrolled_);
}

// Keeps the focused item inside the visible part at once: its top under the content view's top
// or its bottom over the content view's bottom, with the scroll margin.
void CVerticalListContainer::ShowFocused() {
  CView *view = gToolkit.FocusedView;
  // A container above may have taken the remembered view over: the item this list last
  // focused is then the one to show.
  if (!IsInsideScrolledView(view) && GetView() != nullptr) view = GetView()->GetLinkedView();
  if (!IsInsideScrolledView(view) || contentView_ == nullptr) return;
  const INT32 top = view->GetAbsoluteY(), bottom = top + view->GetHeight();
  const INT32 frameTop = contentView_->GetAbsoluteY(), frameBottom = frameTop + contentView_->GetHeight();
  if (bottom > frameBottom) {
    PlaceBelow(scrolled_, view, contentView_, MarginY(), kPlaceAtEnd);
  } else if (top < frameTop) {
    PlaceBelow(scrolled_, view, contentView_, MarginY(), kPlaceAtStart);
  }
}

void CVerticalListContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr) return;
  switch (message) {
    case kMessageChildChanged:
      PassChildChanged(view);
      view->InvalidateContent();
      return;
    case kMessageNavigateUp: OnKey((UINT32)EngineAction::Up); return;
    case kMessageNavigateDown: OnKey((UINT32)EngineAction::Down); return;
    case kMessageNavigatePageUp: OnKey((UINT32)EngineAction::PageUp); return;
    case kMessageNavigatePageDown: OnKey((UINT32)EngineAction::PageDown); return;
    case kMessageNavigateHome: OnKey((UINT32)EngineAction::Home); return;
    case kMessageNavigateEnd: OnKey((UINT32)EngineAction::End); return;
    case kMessageShowFocused: ShowFocused(); return;
    case kMessageChildFocused:
      TakeChildFocus(view, ChainEnd::Mark);
      return;
    case kMessageChildUnfocused: return;
    default: view->SendMessageUp(message); return;
  }
}

}  // namespace vexo::widgets
