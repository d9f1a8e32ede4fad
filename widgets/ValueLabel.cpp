/*
 * Builds a list row as a text label that hands clicks to a counted callback holder. Make allocates
 * and builds the label, and SetRowCallback then supplies the holder and row index. OnClick ignores
 * its arguments and goes through Activate, which passes that index to the holder; until one is
 * set, a click does nothing.
 */
#include "widgets/ValueLabel.h"

#include <new>

namespace vexo::widgets {

using toolkit::CView;

toolkit::RefPtr<CValueLabel> CValueLabel::Make(CView *parent, INT32 width) {
  CValueLabel *label = new (std::nothrow) CValueLabel();
  if (label == nullptr) return nullptr;
  label->Build(parent, width);
  return toolkit::RefPtr<CValueLabel>::Adopt(label);
}

void CValueLabel::Build(CView *parent, INT32 width) {
  CTextLabel::Build(parent);
  CView *view = GetView();
  if (view == nullptr) return;
  view->SetX(0);
  view->SetY(0);
  view->SetWidth(width);
  view->SetHeight(0);
  if (contentView_ != nullptr) {
    contentView_->SetX(0);
    contentView_->SetY(0);
  }
  if (toolkit::CTextWidget *text = GetTextWidget()) {
    text->WordWrap = FALSE;
    text->RightInset = kValueLabelRightInset;
    text->GetView()->SetForegroundColor(kValueLabelTextColor);
  }
  Colors[toolkit::kTextNormal] = kValueLabelTextColor;
  // No content of its own until a background colour is set.
  view->SetHasContent(FALSE);
  view->SetPointerTarget(TRUE);
  view->SetFocusable(TRUE);
}

CValueLabel::~CValueLabel() {
  if (rowCallback_ != nullptr) rowCallback_->Release();
}

void CValueLabel::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) { Activate(); }

void CValueLabel::OnFocusGained() {
  // The look of focus only: the list keeps the keyboard and hears nothing.
  SetFocusedFlag(TRUE);
  ApplyStateLook();
}

void CValueLabel::OnFocusLost() {
  CSetupItem::OnFocusLost();
  ApplyStateLook();
}

void CValueLabel::ApplyProperties(const toolkit::PropertyRecord *list) {
  CTextLabel::ApplyProperties(list);
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  textView->SetAutoHeight(TRUE);
  // The text takes the parent's width here, not the width given to Build, so properties must be
  // applied again to follow a resized parent.
  if (view->GetParent() != nullptr) textView->SetWidth(view->GetParent()->GetWidth());
}

void CValueLabel::Activate() {
  if (rowCallback_ != nullptr) rowCallback_->Invoke(rowIndex_);
}

void CValueLabel::SetRowCallback(CallbackHolder *holder, INT32 index) {
  // AddRef comes before Release so that setting the same holder again cannot drop its last
  // reference. A null holder clears the callback, yet the index is still stored.
  if (holder != nullptr) holder->AddRef();
  if (rowCallback_ != nullptr) rowCallback_->Release();
  rowCallback_ = holder;
  rowIndex_ = index;
}

}  // namespace vexo::widgets
