// CDateTimeBox: construction, properties (the popup buttons' colours and images), the value
// text, the geometry and the look. The popup itself is in DateTimePopup.cpp.
#include "widgets/DateTimeBox.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/nodes/OwnedValue.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr UINT32 kPopupButtonText = 0xFFFFFFFF;
constexpr UINT32 kPopupButtonFace = 0x33FFFFFF;
constexpr UINT32 kPopupButtonHoveredFace = 0x661CECFE;
constexpr UINT32 kPopupButtonFocusedFace = 0xFF1CECFE;

// The popup buttons' images: for each group of buttons and each look, the file key property,
// the package property and the id property. The base's image slots: 0 normal, 1 focused,
// 2 hovered.
struct ImageRow {
  // A run of indexes into buttons_: kDownFirst with count 3 covers buttons 3, 4 and 5.
  UINTN first, count;  // the buttons of the group
  UINTN slot;
  UINT32 file, package, id;
};
// Within a group the rows go by slot 0, 2, 1, so the second row is the hovered look and the third
// the focused one: 521 is the ups' hovered file key.
constexpr ImageRow kImageRows[] = {
    {kUpFirst, 3, 0, 519, 565, 582},   {kUpFirst, 3, 2, 521, 567, 584},   {kUpFirst, 3, 1, 522, 568, 585},
    {kDownFirst, 3, 0, 523, 569, 586}, {kDownFirst, 3, 2, 525, 571, 588}, {kDownFirst, 3, 1, 526, 573, 589},
    {kSetButton, 1, 0, 529, 574, 590}, {kSetButton, 1, 2, 531, 576, 592}, {kSetButton, 1, 1, 532, 577, 593},
    {kCancelButton, 1, 0, 533, 578, 594}, {kCancelButton, 1, 2, 535, 580, 596}, {kCancelButton, 1, 1, 536, 581, 597},
};

}  // namespace

// A part that cannot be made leaves its pointer null and the others are still built, but without
// the popup view nothing beyond the value text exists.
void CDateTimeBox::Build(CView *parent, UINT32 valueColor) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  const INT32 fontSize = (INT32)(kDateTimeFontSize * gToolkit.ScaleY);
  RefPtr<CTextWidget> value = CTextWidget::Make(contentView_);
  if (value && value->GetView() != nullptr) {
    valueText_ = value.Get();
    valueText_->FontSize = fontSize;
    valueText_->VerticalPlacement = 1;
    valueText_->MultiLine = FALSE;
    valueText_->WordWrap = FALSE;
    valueText_->GetView()->SetAutoHeight(TRUE);
    valueText_->GetView()->SetWidth(300);
    valueText_->GetView()->SetForegroundColor(valueColor);
  }
  // ApplyStateLook repaints the value from Colors, so the colour has to be kept there as well as
  // on the view.
  Colors[kTextNormal] = valueColor;
  RefPtr<CView> popup = CView::Make(contentView_);
  popup_ = popup.Get();
  if (popup_ == nullptr) return;
  popup_->SetVisible(FALSE);
  RefPtr<CFieldRowLayout> layout = CFieldRowLayout::Make();
  // The local RefPtr keeps the layout alive until SetLayout hands it to the popup at the end of
  // Build.
  layout_ = layout.Get();
  // In the popup's order: the ups, the fields, the downs, Set and Cancel.
  auto makeButton = [&](UINTN index, INT32 width, INT32 height) {
    RefPtr<CButton> button = CButton::Make(popup_);
    if (!button || button->GetView() == nullptr) return;
    buttons_[index] = button.Get();
    button->GetView()->SetWidth((INT32)(width * gToolkit.ScaleX));
    button->GetView()->SetHeight((INT32)(height * gToolkit.ScaleY));
    // The handle is the box itself in disguise; OnPopupButton casts it back to CDateTimeBox.
    button->SetEngineHandle(reinterpret_cast<NodeDescriptor *>(this));
    // A face of its own until the style gives it images.
    button->Colors[kTextNormal] = kPopupButtonText;
    button->Colors[kBackgroundNormal] = kPopupButtonFace;
    button->Colors[kBackgroundFocused] = kPopupButtonFocusedFace;
    button->Colors[kBackgroundHovered] = kPopupButtonHoveredFace;
    button->Colors[kBackgroundHoveredFocused] = kPopupButtonFocusedFace;
    // The buttons start hidden, like the popup view that holds them.
    button->SetState(kItemHidden);
  };
  for (UINTN i = 0; i < 3; ++i) makeButton(kUpFirst + i, kStepperWidth, kStepperHeight);
  // Taken by reference, so that the assignment below fills the member array.
  for (CTextWidget *&field : fields_) {
    RefPtr<CTextWidget> text = CTextWidget::Make(popup_);
    if (!text || text->GetView() == nullptr) continue;
    field = text.Get();
    field->FontSize = fontSize;
    field->VerticalPlacement = 1;
    field->HorizontalAlignment = 1;
    field->WordWrap = FALSE;
    field->GetView()->SetForegroundColor(0xFF404040);
    field->GetView()->SetVisible(FALSE);
  }
  for (UINTN i = 0; i < 3; ++i) makeButton(kDownFirst + i, kStepperWidth, kStepperHeight);
  // Only the six steppers exist at this point: 0-2 get the plus sign, 3-5 the minus sign.
  for (UINTN i = 0; i < 6; ++i) {
    if (buttons_[i] == nullptr) continue;
    CView *textView = buttons_[i]->GetTextWidget()->GetView();
    textView->SetHorizontalAlignment(kAlignCentre);
    textView->SetVerticalAlignment(kAlignCentre);
    buttons_[i]->SetButtonText(i < kDownFirst ? u"+" : u"-");
  }
  makeButton(kSetButton, kPopupButtonWidth, kPopupButtonHeight);
  makeButton(kCancelButton, kPopupButtonWidth, kPopupButtonHeight);
  // The callback receives the box but not the button's index, so each button gets its own instance
  // of the handler with the index compiled in. The order here must match the order of buttons_.
  ItemCallback handlers[kPopupButtonCount] = {OnPopupButton<0>, OnPopupButton<1>, OnPopupButton<2>, OnPopupButton<3>,
                                              OnPopupButton<4>, OnPopupButton<5>, OnPopupButton<6>, OnPopupButton<7>};
  for (UINTN i = 0; i < kPopupButtonCount; ++i) {
    if (buttons_[i] != nullptr) buttons_[i]->SetCallback(handlers[i]);
  }
  if (layout_ != nullptr) popup_->SetLayout(layout_);
}

CDateTimeBox::~CDateTimeBox() = default;

void CDateTimeBox::ApplyProperties(const PropertyRecord *list) {
  // The base goes first: the code after the loop reads FontGuid, FontSize, Colors and Metrics of
  // this item, not the records.
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  if (view == nullptr || valueText_ == nullptr || popup_ == nullptr) return;
  // The item's text and background properties also style Set and Cancel; the steppers keep the
  // colours from Build.
  CButton *titled[] = {buttons_[kSetButton], buttons_[kCancelButton]};
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    const UINT32 id = record->Id;
    for (CButton *button : titled) {
      if (button == nullptr) continue;
      switch (id) {
        case 305: button->Colors[kTextNormal] = value; break;
        case 306: button->Colors[kBackgroundNormal] = value; break;
        case 309:
          button->SetFontGuid(record->Size, record->Value());
          if (button->FontGuid.Present) button->GetTextWidget()->SetFontGuid(&button->FontGuid.Key);
          break;
        case 310: button->GetTextWidget()->FontSize = (INT32)value; break;
        case 314: button->Colors[kTextFocused] = value; break;
        case 315: button->Colors[kTextDisabled] = value; break;
        case 316: button->Colors[kTextHovered] = value; break;
        default: break;
      }
    }
    switch (id) {
      case 312: valueText_->VerticalPlacement = (INT32)value; break;
      case 333: valueText_->GetView()->SetX((INT32)value); break;
      case 334: valueText_->RightInset = (INT32)value; break;
      // These two size all three fields at once, 527 the width and 528 the height.
      case 527:
      case 528:
        for (CTextWidget *field : fields_) {
          if (field != nullptr) (id == 527 ? field->GetView()->SetWidth((INT32)value) : field->GetView()->SetHeight((INT32)value));
        }
        break;
      default: break;
    }
    // One record can reach several buttons: 569 is the package of the downs' normal look and fills
    // ImagePackages[0] of buttons 3, 4 and 5.
    for (const ImageRow &row : kImageRows) {
      for (UINTN b = row.first; b < row.first + row.count; ++b) {
        CButton *button = buttons_[b];
        if (button == nullptr) continue;
        if (id == row.file) {
          button->ImageKeys[row.slot] = {TRUE, PropertyKey(record)};
        } else if (id == row.package) {
          button->ImagePackages[row.slot] = PropertyKey(record);
        } else if (id == row.id) {
          button->ImageIds[row.slot] = (UINT16)value;
        }
      }
    }
  }
  if (FontGuid.Present) valueText_->SetFontGuid(&FontGuid.Key);
  // Copied only when this list names a size other than 0; otherwise the text keeps its size, at
  // first the scaled default from Build.
  if (FindProperty(list, 310) != nullptr && FontSize != 0) valueText_->FontSize = (INT32)FontSize;
  if (FindProperty(list, 306) != nullptr && Colors[kBackgroundNormal] != 0) {
    valueText_->GetView()->SetBackgroundColor(Colors[kBackgroundNormal]);
    for (CTextWidget *field : fields_) {
      if (field != nullptr) field->GetView()->SetBackgroundColor(Colors[kBackgroundNormal]);
    }
  }
  // A first width only: OnWidthChanged below replaces it with the content width unless the text
  // has auto width.
  valueText_->GetView()->SetWidth(view->GetWidth());
  if (layout_ != nullptr) {
    // Places 4 and 6 scale with X, 5 and 7 with Y. The inner cast makes the metric signed before
    // scaling, so 0xFFFFFFFC counts as -4 and becomes -6 at a scale of 1.5.
    layout_->SetPlace(4, (INT32)((INT32)Metrics[2] * gToolkit.ScaleX));
    layout_->SetPlace(6, (INT32)((INT32)Metrics[4] * gToolkit.ScaleX));
    layout_->SetPlace(5, (INT32)((INT32)Metrics[3] * gToolkit.ScaleY));
    layout_->SetPlace(7, (INT32)((INT32)Metrics[5] * gToolkit.ScaleY));
  }
  // Colours and image slots were written straight into the buttons, so each has to apply its look
  // again.
  for (CButton *button : buttons_) {
    if (button != nullptr) button->ApplyStateLook();
  }
  OnWidthChanged();
  ApplyStateLook();
}

void CDateTimeBox::SetValue(VOID *record) { FreeOwnedValue(GetDisplayFormat(), record); }

void CDateTimeBox::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  // Noted before the early return, so null data also resets the length to 0 while the old text
  // stays on show.
  valueLength_ = data != nullptr ? length : 0;
  if (data == nullptr || valueText_ == nullptr) return;
  CHAR16 *text = nullptr;
  FormatSetupValue(data, length, &text, TextKind(), 0);
  // A failed or empty formatting keeps the previous text; the new string is freed in either case.
  if (text != nullptr && text[0] != 0) valueText_->SetText(text);
  FreeAndClear(&text);
  CView *textView = valueText_->GetView();
  // The item follows the text's height only while closed: a 24 px text with an inset of 6 gives
  // 36. With the popup open the height is left alone.
  if (!open_ && textView->IsAutoHeight()) GetView()->SetHeight(textView->GetHeight() + 2 * VerticalInset);
}

void CDateTimeBox::SetState(UINT32 state) {
  CSetupItem::SetState(state);
  if (state != kItemHidden) ApplyStateLook();
}

void CDateTimeBox::OnFocusGained() {
  CSetupItem::OnFocusGained();
  ApplyStateLook();
}

void CDateTimeBox::OnFocusLost() {
  CSetupItem::OnFocusLost();
  ApplyStateLook();
}

void CDateTimeBox::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  // A text with auto width keeps its own width, while the popup always spans the content width.
  if (valueText_ != nullptr && !valueText_->GetView()->IsAutoWidth()) valueText_->GetView()->SetWidth(GetContentWidth());
  if (popup_ != nullptr) popup_->SetWidth(GetContentWidth());
}

void CDateTimeBox::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  // Build turns auto height on for the value text, so this acts only once that has been switched
  // off, and not while the popup is open.
  if (!open_ && valueText_ != nullptr && !valueText_->GetView()->IsAutoHeight()) {
    valueText_->GetView()->SetHeight(GetContentHeight());
  }
}

// Disabled comes before hovered, and hovered before focused. A look without a colour (0) passes on
// to the next: a hovered and focused box with no hover colour takes the focused one, and the
// normal colour is the last resort.
void CDateTimeBox::ApplyStateLook() {
  // While the popup is open the colours stay as they are; a state change in that time shows at the
  // first call after closing.
  if (open_) return;
  UINT32 color = Colors[kTextNormal];
  if (GetState() == kItemDisabled && Colors[kTextDisabled] != 0) {
    color = Colors[kTextDisabled];
  } else if (IsHovered() && Colors[kTextHovered] != 0) {
    color = Colors[kTextHovered];
  } else if (IsFocused() && Colors[kTextFocused] != 0) {
    color = Colors[kTextFocused];
  }
  if (color == 0) return;
  if (valueText_ != nullptr && valueText_->GetView()->GetForegroundColor() != color) valueText_->GetView()->SetForegroundColor(color);
  for (CTextWidget *field : fields_) {
    if (field != nullptr && field->GetView()->GetForegroundColor() != color) field->GetView()->SetForegroundColor(color);
  }
}

}  // namespace vexo::widgets
