/*
 * Builds a hidden box around a text widget and keeps the two views in step, and makes the pointer
 * cursor's widget. SetText sizes the text view first and then the box from it, while the box's
 * change hooks run the other way, pulling the text view back to the inset through KeepTextInside.
 */
#include "toolkit/text/TooltipBox.h"

#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImagePackage.h"

#include <cstring>
#include <new>

namespace vexo::toolkit {

RefPtr<CTooltipBox> CTooltipBox::Make(CView *parent) {
  CTooltipBox *box = new (std::nothrow) CTooltipBox();
  if (box == nullptr) return nullptr;
  RefPtr<CTooltipBox> ref = RefPtr<CTooltipBox>::Adopt(box);
  box->CreateView(parent);
  CView *view = box->GetView();
  if (view == nullptr) return ref;
  view->SetAutoHeight(TRUE);
  view->SetWidth(100);
  view->SetBackgroundColor(0xFFFFFFFF);
  view->SetVisible(FALSE);
  box->text_ = CTextWidget::Make(view);
  if (CTextWidget *text = box->text_.Get()) {
    // Scales with the screen height, truncated: 768 gives 12 and 1080 gives 16.
    text->FontSize = (INT32)(12.0 * (double)gToolkit.ScreenHeight / 768.0);
    text->VerticalPlacement = 1;
    CView *textView = text->GetView();
    textView->SetForegroundColor(0xFF000000);
    textView->SetAutoHeight(TRUE);
    textView->SetX(kInset);
    textView->SetY(kInset);
    textView->SetWidth(kTextWidth);
  }
  // After the text view, whose placing fits the auto-height box to it.
  view->SetHeight(100);
  return ref;
}

void CTooltipBox::KeepTextInside(BOOLEAN Width) {
  CView *view = GetView();
  CView *textView = text_ ? text_->GetView() : nullptr;
  // Make sizes the box before the text widget exists, so a hook may arrive with nothing to place.
  if (view == nullptr || textView == nullptr) return;
  if (textView->GetX() != kInset) textView->SetX(kInset);
  if (textView->GetY() != kInset) textView->SetY(kInset);
  if (Width && textView->GetWidth() != view->GetWidth() - 2 * kInset) textView->SetWidth(view->GetWidth() - 2 * kInset);
}

EFI_STATUS CTooltipBox::SetText(const CHAR16 *Text) {
  const UINTN length = StrLen16(Text);
  std::unique_ptr<CHAR16[]> copy(new (std::nothrow) CHAR16[length + 1]);
  if (!copy) return EFI_OUT_OF_RESOURCES;
  if (length > 0) std::memcpy(copy.get(), Text, length * sizeof(CHAR16));
  copy[length] = 0;
  copy_ = std::move(copy);
  CView *view = GetView();
  if (!text_ || view == nullptr) return EFI_NOT_READY;
  const EFI_STATUS status = text_->SetText(copy_.get());
  CView *textView = text_->GetView();
  // One more pixel than the truncated width, so that the text fits its own line.
  const INT32 width = text_->MeasureWholeText() + 1;
  // A text measured at 120 gets 121 pixels; one of 450 gets 300 and wraps.
  textView->SetWidth(width < kTextWidth ? width : kTextWidth);
  // SetText above fitted the height to the old width; the new width can change the wrapping.
  text_->FitToText();
  // Agrees with KeepTextInside: 121 + 6 makes the box 127, and 127 - 6 leaves the text view at
  // 121.
  view->SetWidth(textView->GetWidth() + 2 * kInset);
  view->SetHeight(textView->GetHeight() + 2 * kInset);
  textView->InvalidateContent();
  return status;
}

RefPtr<CWidget> CreateCursorWidget(CView *parent) {
  RefPtr<CWidget> cursor = CWidget::Make(parent);
  if (CView *view = cursor ? cursor->GetView() : nullptr) {
    view->SetWidth(32);
    view->SetHeight(32);
    view->SetImageById(&kImagePackageGuid, kArrowCursorImageId);
    view->SetShowImage(TRUE);
  }
  return cursor;
}

}  // namespace vexo::toolkit
