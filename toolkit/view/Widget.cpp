#include "toolkit/view/Widget.h"

#include <new>

namespace vexo::toolkit {

RefPtr<CWidget> CWidget::Make(CView *parent) {
  CWidget *widget = new (std::nothrow) CWidget();
  if (widget == nullptr) return nullptr;
  widget->CreateView(parent);
  return RefPtr<CWidget>::Adopt(widget);
}

void CWidget::CreateView(CView *parent) {
  RefPtr<CView> view = CView::Make(parent);
  if (!view) return;
  view->SetDelegate(this);
  if (parent != nullptr) {
    parent->OnChildAdded(view.Get());
  } else {
    parentlessView_ = view;
  }
}

CWidget::~CWidget() {
  // Only a widget whose view still names it (the view never told it to go) clears that link.
  if (view_ != nullptr) view_->ForgetDelegate(this);
}

void CWidget::Release() {
  --references_;
  if (references_ == 1 && parentlessView_) {
    RefPtr<CView> view = std::move(parentlessView_);
    view.Reset();  // the view's destruction drops the last reference: this widget is gone
    return;
  }
  if (references_ == 0) delete this;
}

void CWidget::SetView(CView *view) {
  if (view_ == nullptr || view != nullptr) {
    view_ = view;
    return;
  }
  view_ = nullptr;
  Release();
}

// The base handlers pass the event, unchanged, to the view's parent view.
void CWidget::Bubble(void (CView::*Event)(INT32, INT32, UINT32, CView *), INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) (view_->GetParent()->*Event)(x, y, flags, hit);
}

void CWidget::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnPrimaryDown, x, y, flags, hit); }
void CWidget::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnPrimaryUp, x, y, flags, hit); }
void CWidget::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnClickedElsewhere, x, y, flags, hit); }
void CWidget::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnClick, x, y, flags, hit); }
void CWidget::OnThirdButton(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnThirdButton, x, y, flags, hit); }
void CWidget::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnPointerEnter, x, y, flags, hit); }
void CWidget::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) { Bubble(&CView::OnPointerLeave, x, y, flags, hit); }

}  // namespace vexo::toolkit
