/*
 * Shows a bound 32-bit number as a coloured bar view lying on the item's track. SetData turns the
 * number and its maximum into a width through ProgressBarWidth, while the size handlers fit the
 * bar to the content view. The bar's colour is simply the last one set, by SetData, by property
 * 306 or by the disabled state.
 */
#include "widgets/ProgressBar.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using toolkit::CView;

INT32 ProgressBarWidth(INT32 itemWidth, UINT32 value, UINT32 maximum) {
  if (maximum == 0) maximum = 100;
  // The product needs 64 bits, as value * 100 passes 32 bits from 42,949,673 on. The division
  // drops the fraction: 1 of 3 gives 33, and an item 202 wide gets a bar of 200 * 33 / 100 = 66.
  UINT64 percent = (UINT64)value * 100 / maximum;
  if (percent > 100) percent = 100;
  const INT32 track = itemWidth - 2;
  // Must come before the cast below, which would turn a negative track into a huge unsigned
  // number.
  if (track <= 0) return 0;
  return (INT32)((UINT64)track * percent / 100);
}

toolkit::RefPtr<CProgressBar> CProgressBar::Make(CView *parent) {
  CProgressBar *bar = new (std::nothrow) CProgressBar();
  if (bar == nullptr) return nullptr;
  bar->Build(parent);
  return toolkit::RefPtr<CProgressBar>::Adopt(bar);
}

void CProgressBar::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (GetView() == nullptr || contentView_ == nullptr) return;
  toolkit::RefPtr<CView> bar = CView::Make(contentView_);
  bar_ = bar.Get();
  if (bar_ != nullptr) {
    bar_->SetX(1);
    bar_->SetY(1);
    bar_->SetWidth(2);
    bar_->SetVisible(TRUE);
  }
  GetView()->SetBackgroundColor(kProgressTrackColor);
}

void CProgressBar::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (bar_ != nullptr && contentView_ != nullptr) bar_->SetWidth(contentView_->GetWidth() - 1);
}

void CProgressBar::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (bar_ != nullptr && contentView_ != nullptr) bar_->SetHeight(contentView_->GetHeight() - 2);
}

void CProgressBar::ApplyProperties(const toolkit::PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (bar_ != nullptr && toolkit::FindProperty(list, 306) != nullptr) {
    bar_->SetBackgroundColor(Colors[toolkit::kBackgroundNormal]);
  }
}

void CProgressBar::SetData(VOID *data, UINT32 maximum) {
  // The base class is given the value's real size, 4 bytes, since the second argument here is the
  // maximum.
  CSetupItem::SetData(data, sizeof(UINT32));
  if (data == nullptr || bar_ == nullptr || GetView() == nullptr) return;
  UINT32 value = 0;
  std::memcpy(&value, data, sizeof(value));
  bar_->SetVisible(TRUE);
  bar_->SetWidth(ProgressBarWidth(GetView()->GetWidth(), value, maximum));
  bar_->SetBackgroundColor(kProgressBarColor);
}

void CProgressBar::SetState(UINT32 state) {
  CSetupItem::SetState(state);
  if (state == toolkit::kItemDisabled && bar_ != nullptr && Colors[toolkit::kBackgroundDisabled] != 0) {
    bar_->SetBackgroundColor(Colors[toolkit::kBackgroundDisabled]);
  }
}

}  // namespace vexo::widgets
