// CDropDown: properties and layout, the bound value and option list (shared with the list
// box), the status line and coloured option texts, the state and the look.
#include "widgets/DropDown.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "widgets/OptionText.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Splits the drop-down's data between the list box, which keeps the value and options, and the
// label, which shows the chosen one. ApplyProperties sets colours and geometry and saves four text
// colours; SetData then reads the option index, formats its text and lets ShowStatusText or
// ShowColouredText replace text and colours. Both work by changing the Colors slots, which
// ApplyStateLook turns into the visible look. ShowStatusText relies on the saved colours to undo
// its changes, so properties have to be applied before data.
constexpr UINT32 kKindOptionIndex = 106;
constexpr UINT32 kSavedColorSlots[4] = {kTextNormal, kTextFocused, kTextDisabled, kTextHovered};

}  // namespace

void CDropDown::ApplyProperties(const PropertyRecord *list) {
  // The base class goes first: the code below reads the colours, insets, font and view size it
  // leaves behind.
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  CView *labelView = GetContentView();
  if (view == nullptr || labelView == nullptr || button_ == nullptr || list_ == nullptr) return;
  CView *buttonView = button_->GetView();
  CView *listView = list_->GetView();
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 309: list_->SetFontGuid(record->Size, record->Value()); break;
      case 310: list_->FontSize = value; break;
      case 312: label_->VerticalPlacement = (INT32)value; break;
      case 313: button_->ImageKeys[0] = {TRUE, PropertyKey(record)}; break;
      case 324: SetFocusTitle(button_, record->Size, record->Value(), 0); break;
      case 326: SetHoverTitle(button_, record->Size, record->Value(), 0); break;
      case 315: list_->Colors[kTextDisabled] = value; break;
      case 333: labelView->SetX((INT32)value); break;
      case 334: label_->RightInset = (INT32)value; break;
      case 335:
        // Only a nonzero value acts; 0 leaves the focus flags as they were.
        if (value != 0) {
          buttonView->SetFocusable(TRUE);
          listView->SetFocusable(TRUE);
        }
        break;
      case 391: openUpwards_ = (UINT8)value; break;
      case 512: buttonView->SetHeight((INT32)value); break;
      case 513: buttonView->SetWidth((INT32)value); break;
      // Any id without a case above is offered to the list as a colour, so adding a case here also
      // stops the list from receiving that id.
      default: list_->ApplyListColour(record->Id, value); break;
    }
  }
  if (FontGuid.Present) label_->SetFontGuid(&FontGuid.Key);
  // Without property 310 the label keeps the scaled default size from Build.
  if (FindProperty(list, 310) != nullptr && FontSize != 0) label_->FontSize = (INT32)FontSize;
  if (Colors[kBackgroundNormal] != 0) labelView->SetBackgroundColor(Colors[kBackgroundNormal]);
  // The label, the button at the right and the list under the whole drop-down.
  const INT32 w = view->GetWidth(), h = view->GetHeight();
  const INT32 mx = HorizontalInset, my = VerticalInset;
  // Example: width 400, horizontal inset 5 and button width 30 give a label 400 - 30 - 30 = 340
  // wide and a button at x = 400 - 15 - 30 = 355.
  labelView->SetWidth(w - 6 * mx - buttonView->GetWidth());
  buttonView->SetX(w - 3 * mx - buttonView->GetWidth());
  buttonView->SetY((h - buttonView->GetHeight()) / 2 - my);
  listView->SetX(0);
  listView->SetY(h + (INT32)(2 * gToolkit.ScaleY));
  listView->SetWidth(w);
  const auto *options = static_cast<const OptionList *>(list_->GetValue());
  // One label height per option, capped at kListVisibleRows; without an option list the height is
  // 0.
  const INT32 rows = options != nullptr ? (options->Count < kListVisibleRows ? options->Count : kListVisibleRows) : 0;
  listView->SetHeight(labelView->GetHeight() * rows);
  // Taken after the colours are applied, as the set ShowStatusText puts back when a status line
  // ends.
  for (UINTN i = 0; i < 4; ++i) savedColors_[i] = Colors[kSavedColorSlots[i]];
  label_->GetView()->InvalidateContent();
}

void CDropDown::SetValueKind(UINT32 kind) {
  CSetupItem::SetValueKind(kind);
  if (list_ != nullptr) list_->SetValueKind(kind);
}

void CDropDown::SetDisplayFormat(UINT32 format) {
  CSetupItem::SetDisplayFormat(format);
  if (list_ != nullptr) list_->SetDisplayFormat(format);
}

void CDropDown::SetValue(VOID *record) {
  if (list_ == nullptr) {
    // The caller has handed the record over. With no list to take it, it must be freed here or it
    // would leak.
    FreeOwnedValue(GetDisplayFormat(), record);
    return;
  }
  list_->SetValue(record);
}

void CDropDown::SetFrameOutline(BOOLEAN on) {
  if (CView *view = GetView()) {
    view->SetFrameShadow(on);
    view->SetFrameBorder(on);
  }
}

BOOLEAN CDropDown::ShowStatusText(const OptionList &list) {
  OptionTextPart part;
  // The order of the tests matters: Entries[2] may be read only once Count is known to be 3. The
  // third text decides alone, so the status line shows whichever index is selected.
  if (GetValueKind() != kKindOptionIndex || list.Count != 3 || !ParseStatusText(OptionEntryText(list.Entries[2]), &part)) {
    // Colours are restored only when leaving status mode; otherwise the current ones stay.
    if (statusMode_) {
      for (UINTN i = 0; i < 4; ++i) Colors[kSavedColorSlots[i]] = savedColors_[i];
    }
    statusMode_ = FALSE;
    SetFrameOutline(TRUE);
    if (button_ != nullptr && button_->GetView() != nullptr) button_->GetView()->SetVisible(TRUE);
    return FALSE;
  }
  statusMode_ = TRUE;
  // If the copy fails, the old text stays but the status colours and the hidden button still
  // apply. The label gets the new text before the old one is freed.
  if (CHAR16 *text = CopyTextPart(part)) {
    if (label_ != nullptr) label_->SetText(text);
    FreeAndClear(&shownText_);
    shownText_ = text;
  }
  Colors[kTextNormal] = Colors[kTextHovered] = Colors[kTextFocused] = part.TextColor;
  SetFrameOutline(FALSE);
  if (button_ != nullptr && button_->GetView() != nullptr) button_->GetView()->SetVisible(FALSE);
  ApplyStateLook();
  return TRUE;
}

// Swaps the formatted text in *shown for the option's coloured part and takes over its colours. If
// parsing or copying fails, or the part is empty, *shown and the colours stay untouched and
// SetData shows the plain text.
void CDropDown::ShowColouredText(const CHAR16 *text, CHAR16 **shown) {
  OptionTextPart part;
  if (!ParseColouredText(text, &part) || part.Length == 0) return;
  CHAR16 *copy = CopyTextPart(part);
  if (copy == nullptr) return;
  FreeAndClear(shown);
  *shown = copy;
  Colors[kTextNormal] = Colors[kTextFocused] = Colors[kTextHovered] = Colors[kTextHoveredFocused] = part.TextColor;
  FillLooks[kLookNormal] = FillLooks[kLookFocused] = FillLooks[kLookHoveredFocused] = part.Background;
}

void CDropDown::SetData(VOID *data, UINT32 length) {
  if (list_ == nullptr) {
    FreeAndClear(&data);
    return;
  }
  // The list owns the value; the drop-down reads it there.
  list_->SetData(data, length);
  UINT16 index = 0;
  // Other kinds, null data and data under two bytes leave index 0, the first option.
  if (data != nullptr && GetValueKind() == kKindOptionIndex && length >= sizeof(index)) std::memcpy(&index, data, sizeof(index));
  const auto *options = static_cast<const OptionList *>(list_->GetValue());
  // An index past the end keeps the earlier text: with three options, 2 is accepted and 3 returns
  // here.
  if (options == nullptr || options->Entries == nullptr || index >= options->Count) return;
  const OptionEntry &entry = options->Entries[index];
  if (entry.Value == nullptr) return;
  // A display value in the option list takes precedence over the entry's own value.
  const VOID *shownValue = options->DisplayValue != nullptr ? options->DisplayValue : entry.Value;
  CHAR16 *shown = nullptr;
  FormatSetupValue(shownValue, OptionValueSize(shownValue, GetValueKind()), &shown, GetValueKind(), kBaseSignedDecimal);
  if (ShowStatusText(*options)) {
    // The status line has its own text, so the formatted one is dropped. On the other paths below,
    // shown is either handed to shownText_ or freed.
    FreeAndClear(&shown);
    return;
  }
  ShowColouredText(OptionEntryText(entry), &shown);
  if (shown != nullptr && shown[0] != 0) {
    if (label_ != nullptr) label_->SetText(shown);
    FreeAndClear(&shownText_);
    shownText_ = shown;
  } else {
    FreeAndClear(&shown);
  }
  ApplyStateLook();
}

void CDropDown::SetState(UINT32 state) {
  // Closing comes first, so that hiding an open drop-down also turns live refresh back on and
  // tells the container.
  if (state == kItemHidden && open_) Close();
  CSetupItem::SetState(state);
  CView *view = GetView();
  if (view == nullptr || list_ == nullptr || button_ == nullptr || label_ == nullptr) return;
  CView *listView = list_->GetView();
  if (state == kItemHidden) {
    view->SetVisible(FALSE);
    label_->GetView()->SetVisible(FALSE);
    button_->GetView()->SetVisible(FALSE);
    listView->InvalidateRect();
    listView->SetVisible(FALSE);
    listView->SendToBack();
    listView->SetFocusable(FALSE);
    return;
  }
  view->SetVisible(TRUE);
  label_->GetView()->SetVisible(TRUE);
  button_->GetView()->SetVisible(TRUE);
  listView->BringToFront();
  listView->SetFocusable(TRUE);
  ApplyStateLook();
  // The button was made visible above, so status mode has to hide it and the outline again.
  if (statusMode_) {
    SetFrameOutline(FALSE);
    button_->SetState(kItemHidden);
  } else {
    button_->SetState(state);
    SetFrameOutline(TRUE);
  }
}

void CDropDown::ApplyStateLook() {
  CView *view = GetView();
  CView *labelView = GetContentView();
  if (view == nullptr || labelView == nullptr) return;
  UINT32 label = Colors[kTextNormal];
  UINT8 look = kLookNormal;
  BOOLEAN normal = FALSE;
  // Disabled beats hovered, and hovered beats focused, but a state counts only if its text colour
  // is nonzero. A disabled item without a disabled colour can therefore still take the hovered or
  // focused look.
  if (GetState() == kItemDisabled && Colors[kTextDisabled] != 0) {
    label = Colors[kTextDisabled];
    look = kLookDisabled;
  } else if (IsHovered() && Colors[kTextHovered] != 0) {
    // Without a colour of its own, hovered and focused together use the hovered text colour,
    // though the frame still takes the combined look.
    label = IsFocused() && Colors[kTextHoveredFocused] != 0 ? Colors[kTextHoveredFocused] : Colors[kTextHovered];
    look = IsFocused() ? kLookHoveredFocused : kLookHovered;
  } else if (IsFocused() && Colors[kTextFocused] != 0) {
    label = Colors[kTextFocused];
    look = kLookFocused;
  } else {
    normal = TRUE;
  }
  ApplyFrameLook(look);
  // A normal colour of 0 means none was set, so the label keeps the colour it has.
  if (label != labelView->GetForegroundColor() && (!normal || label != 0)) labelView->SetForegroundColor(label);
}

}  // namespace vexo::widgets
