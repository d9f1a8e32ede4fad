/*
 * Shows one text in a widget inside the item and keeps size and colours in step with it.
 * ApplyProperties copies the view's auto flags to the text view and settles the base height;
 * SetData relies on both when it formats the value, hands it to the widget and then sizes the item
 * from the result. Size changes from outside go the other way, to the text view, on axes that
 * aren't automatic. State changes only pick another pair of entries from Colors.
 */
#include "widgets/TextLabel.h"

#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/PropertyRecord.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using toolkit::CView;
using toolkit::PropertyRecord;

toolkit::RefPtr<CTextLabel> CTextLabel::Make(CView *parent) {
  CTextLabel *label = new (std::nothrow) CTextLabel();
  if (label == nullptr) return nullptr;
  label->Build(parent);
  return toolkit::RefPtr<CTextLabel>::Adopt(label);
}

void CTextLabel::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  // The view keeps the widget; the label only points at it.
  toolkit::RefPtr<toolkit::CTextWidget> widget = toolkit::CTextWidget::Make(contentView_);
  textWidget_ = widget.Get();
  if (textWidget_ == nullptr || textWidget_->GetView() == nullptr) {
    // A widget without a view is dropped, so a non-null textWidget_ means there is a view too. The
    // other methods rely on this and test only GetContentView().
    textWidget_ = nullptr;
    return;
  }
  textWidget_->FontSize = (INT32)(kLabelFontSize * toolkit::gToolkit.ScaleY);
  textWidget_->VerticalPlacement = 0;
  CView *textView = textWidget_->GetView();
  textView->SetAutoHeight(TRUE);
  textView->SetWidth(kLabelTextWidth);
  textView->SetForegroundColor(kLabelTextColor);
}

CTextLabel::~CTextLabel() { FreeAndClear(&text_); }

CView *CTextLabel::GetContentView() const { return textWidget_ != nullptr ? textWidget_->GetView() : nullptr; }

void CTextLabel::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  ApplyStateLook();
  // A prompt is seldom focusable: the click reaches the owner all the same.
  SendOwnerEvent(this, kEventLabelClicked, nullptr, FocusRule::Any);
}

void CTextLabel::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  CView *textView = GetContentView();
  // On an automatic axis the text sets the item's size, so the item must not force its own size
  // back on the text view.
  if (textView != nullptr && !textView->IsAutoWidth()) textView->SetWidth(GetContentWidth());
}

void CTextLabel::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  CView *textView = GetContentView();
  if (textView != nullptr && !textView->IsAutoHeight()) textView->SetHeight(GetContentHeight());
}

void CTextLabel::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  BOOLEAN hasBackground = FALSE;
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 312:
        textWidget_->HorizontalAlignment = (UINT8)value;
        textView->InvalidateContent();
        break;
      case 328:
        textWidget_->VerticalPlacement = (UINT8)value;
        textView->InvalidateContent();
        break;
      case 402: baseHeight_ = (UINT16)value; break;
      case 306: hasBackground = TRUE; break;
      default: break;
    }
  }
  // FontSize counts only when this list carries property 310; otherwise the scaled default from
  // Build stays. The property's value is used as it is, without ScaleY.
  if (toolkit::FindProperty(list, 310) != nullptr && FontSize != 0) {
    textWidget_->FontSize = (INT32)FontSize;
    textView->InvalidateContent();
  }
  if (FontGuid.Present) textWidget_->SetFontGuid(&FontGuid.Key);
  // Without property 306 the view's present colour becomes the normal entry, so ApplyStateLook can
  // return to it after a hover or focus colour.
  if (hasBackground) {
    textView->SetBackgroundColor(Colors[toolkit::kBackgroundNormal]);
  } else {
    Colors[toolkit::kBackgroundNormal] = view->GetBackgroundColor();
  }
  textView->SetAutoHeight(view->IsAutoHeight());
  textView->SetAutoWidth(view->IsAutoWidth());
  // With a fixed height the view's own height wins over a value read from property 402 above.
  if (!textView->IsAutoHeight()) baseHeight_ = (UINT16)view->GetHeight();
  // The colours just read show at once, not only at the next state change.
  ApplyStateLook();
}

void CTextLabel::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  if (data != nullptr) {
    CHAR16 *text = nullptr;
    FormatSetupValue(data, length, &text, GetValueKind(), kBaseSignedDecimal);
    const UINTN chars = StrLen16(text);
    // The length is clamped, not wrapped: 65536 characters would otherwise become 0 and the text
    // would count as empty.
    textLength_ = (UINT16)(chars > 0xFFFF ? 0xFFFF : chars);
    // The item goes back to its base height before the new text is set, so a tall earlier text
    // leaves no trace. An empty text or a base height of 0 skips this.
    if (textLength_ != 0 && baseHeight_ != 0) {
      if (!textView->IsAutoHeight()) textView->SetHeight(baseHeight_);
      view->SetHeight(baseHeight_);
    }
    textWidget_->SetText(textLength_ != 0 ? text : u"");
    // The old block is freed only after the widget has been given the new text. The label then
    // owns the block from FormatSetupValue until the next SetData or its destructor.
    FreeAndClear(&text_);
    text_ = text;
  }
  // Runs after SetText because it reads the text view's height. A text 20 high with an inset of 4
  // gives 28; a base height of 40 raises that to 40. An empty text gives 0, so the item takes no
  // height at all.
  if (textView->IsAutoHeight()) {
    INT32 height = 0;
    if (textLength_ != 0) {
      height = textView->GetHeight() + 2 * VerticalInset;
      if (height <= baseHeight_) height = baseHeight_;
    }
    view->SetHeight(height);
  }
  // Width has no minimum like the base height: the item is as wide as its text plus both insets,
  // or 0 when empty.
  if (textView->IsAutoWidth()) view->SetWidth(textLength_ != 0 ? textView->GetWidth() + 2 * HorizontalInset : 0);
}

void CTextLabel::ApplyStateLook() {
  using namespace toolkit;
  UINT8 text = kTextNormal, background = kBackgroundNormal;
  // The order decides: disabled or inactive beats everything, and the combined look must be tested
  // before plain hover, which would otherwise catch it.
  if (GetState() == kItemDisabled || Inactive != 0) {
    text = kTextDisabled, background = kBackgroundDisabled;
  } else if (IsHovered() && IsFocused()) {
    text = kTextHoveredFocused, background = kBackgroundHoveredFocused;
  } else if (IsHovered()) {
    text = kTextHovered, background = kBackgroundHovered;
  } else if (IsFocused() || HasSelectedMark()) {
    text = kTextFocused, background = kBackgroundFocused;
  }
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  const UINT32 textColor = Colors[text];
  // A text colour of 0 means none was given for this look, so the colour already shown stays.
  if (textColor != 0 && textColor != textView->GetForegroundColor()) textView->SetForegroundColor(textColor);
  // The normal background applies even when it is 0: property 306 defaults to the view's own.
  const UINT32 backgroundColor = Colors[background];
  if (backgroundColor != view->GetBackgroundColor() && (background == kBackgroundNormal || backgroundColor != 0)) {
    view->SetBackgroundColor(backgroundColor);
  }
}

}  // namespace vexo::widgets
