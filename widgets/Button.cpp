// CButton: construction, pointer, keys and focus, activation and its owner events, properties
// and the state look. The title layout of each mode is in ButtonLayout.cpp.
#include "widgets/Button.h"

#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include <uefi/Guid.h>
#include "toolkit/ToolkitState.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// The base's four image slots (normal, focused, hovered, hovered and focused) and the five icon
// rows.
enum : UINTN { kSlotNormal, kSlotFocused, kSlotHovered, kSlotHoveredFocused };
// These index ExtraTexts and ExtraValues, not the image slots. The first four follow the slot
// order; the disabled row has no matching slot.
enum : UINTN { kIconNormal, kIconFocused, kIconHovered, kIconHoveredFocused, kIconDisabled };


}  // namespace

BOOLEAN HasSlotImage(const CSetupItem *item, UINTN slot) {
  return item->ImageKeys[slot].Present || item->ImageIds[slot] != 0;
}

// The raw pointer outlives the local reference because the parent view holds the widget, so it
// must not be used after that view is gone.
CTextWidget *MakeTitleText(CView *parent, INT32 fontSize, UINT32 color) {
  RefPtr<CTextWidget> widget = CTextWidget::Make(parent);
  CTextWidget *text = widget.Get();
  if (text == nullptr || text->GetView() == nullptr) return nullptr;
  // The size is scaled and then cut to a whole number: 20 at a ScaleY of 1.5 gives 30.
  text->FontSize = (INT32)(fontSize * gToolkit.ScaleY);
  text->VerticalPlacement = 1;
  CView *view = text->GetView();
  view->SetForegroundColor(color);
  view->SetAutoSize(TRUE);
  view->SetAutoHeight(TRUE);
  return text;
}

BOOLEAN ShowSlotImage(const CSetupItem *item, CView *target, UINTN slot) {
  if (target == nullptr || !HasSlotImage(item, slot)) return FALSE;
  target->SetShowImage(TRUE);
  // An image file key wins over an image id when the slot has both. It is passed with id 0, which
  // marks it as a key and not a package GUID.
  if (item->ImageKeys[slot].Present) {
    target->SetImageById(&item->ImageKeys[slot].Key, 0);
  } else {
    target->SetImageById(&item->ImagePackages[slot], item->ImageIds[slot]);
  }
  return TRUE;
}

VOID ShowIconImage(const CSetupItem *item, CView *target, UINTN icon) {
  if (target == nullptr) return;
  EFI_GUID package;
  // The ExtraTexts entry holds the raw bytes of the package GUID here, not text, so it is copied
  // out bytewise. If the GUID or the id is zero, the target keeps whatever it showed before.
  std::memcpy(&package, item->ExtraTexts[icon], sizeof(package));
  if (item->ExtraValues[icon] == 0 || IsZeroGuid(package)) return;
  target->SetShowImage(TRUE);
  target->SetImageById(&package, item->ExtraValues[icon]);
}

void SetHoverTitle(CSetupItem *item, UINT32 keySize, const VOID *key, UINT16 id) {
  if (item != nullptr && key != nullptr) item->SetImage3(keySize, key, id);
}

void SetFocusTitle(CSetupItem *item, UINT32 keySize, const VOID *key, UINT16 id) {
  if (item != nullptr && key != nullptr) item->SetImage2(keySize, key, id);
}

RefPtr<CButton> CButton::Make(CView *parent) {
  CButton *button = new (std::nothrow) CButton();
  if (button == nullptr) return nullptr;
  button->Build(parent);
  return RefPtr<CButton>::Adopt(button);
}

// The early returns can leave a button without a title area, icon view or text widget, which is
// why the other methods test these pointers. The base must be built first, since the child views
// hang on contentView_.
void CButton::Build(CView *parent) {
  CSetupItem::Build(parent);
  activation_ = CMethodHolder<CButton, &CButton::SendButtonEvent>::Make(this);
  if (contentView_ == nullptr) return;
  // The local references end with this method; the content view keeps the two children alive, and
  // the members are plain pointers into it.
  RefPtr<CView> area = CView::Make(contentView_);
  titleArea_ = area.Get();
  RefPtr<CView> icon = CView::Make(contentView_);
  iconView_ = icon.Get();
  if (titleArea_ == nullptr) return;
  textWidget_ = MakeTitleText(titleArea_, kButtonFontSize, kButtonTextColor);
  if (textWidget_ == nullptr) return;
  Colors[kTextNormal] = kButtonTextColor;
  // Remembered so that ApplyStateLook can put the opacity back after a state that changed it.
  titleOpacity_ = titleArea_->GetAlpha();
  GetView()->SetFocusable(TRUE);
}

CButton::~CButton() {
  FreeAndClear(&title_);
  if (activation_ != nullptr) activation_->Release();
}

// Pointer, keys and focus.

void CButton::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // With activateOnFocus_ set, OnFocusGained does the activation and a click adds none of its own.
  if (IgnoresInput() || activateOnFocus_ != 0) return;
  Activate();
}

void CButton::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // A repeated enter while already hovered is dropped, so the owner gets one entered event per
  // hover.
  if (IgnoresInput() || IsHovered()) return;
  CSetupItem::OnPointerEnter(x, y, flags, hit);
  // Comes after the base call because the look is chosen from the hover and focus flags as they
  // stand at this point.
  ApplyStateLook();
  CWidget::OnPointerEnter(x, y, flags, hit);
  if (hoverEvents_ == 0) return;
  UINT32 detail = 0;
  SendOwnerEvent(this, kEventPointerEntered, &detail);
}

void CButton::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
  ApplyStateLook();
  CWidget::OnPointerLeave(x, y, flags, hit);
  if (hoverEvents_ == 0) return;
  UINT32 detail = 1;
  SendOwnerEvent(this, kEventPointerLeft, &detail);
}

BOOLEAN CButton::OnKey(UINT32 action) {
  if (action == (UINT32)EngineAction::Enter) {
    Activate();
    return TRUE;
  }
  return CSetupItem::OnKey(action);
}

void CButton::OnFocusGained() {
  CSetupItem::OnFocusGained();
  // An activate-on-focus button sends no focus-gained event, even when it ignores input and so
  // does not activate.
  if (activateOnFocus_ != 0) {
    if (!IgnoresInput()) Activate();
  } else {
    UINT32 detail = 1;
    SendOwnerEvent(this, kEventFocusGained, &detail);
  }
  ApplyStateLook();
}

void CButton::OnFocusLost() {
  CSetupItem::OnFocusLost();
  // Cleared even if the pointer is still over the button, so the look applied at the end is not a
  // hovered one. The owner is then told of the pointer leaving before it is told of the lost
  // focus.
  SetHoveredFlag(FALSE);
  if (hoverEvents_ != 0) {
    UINT32 detail = 1;
    SendOwnerEvent(this, kEventPointerLeft, &detail);
  }
  UINT32 detail = 0;
  SendOwnerEvent(this, kEventFocusLost, &detail);
  ApplyStateLook();
}

void CButton::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (titleArea_ != nullptr) titleArea_->SetWidth(GetContentWidth());
}

void CButton::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (titleArea_ != nullptr) titleArea_->SetHeight(GetContentHeight());
}

// Activation.

void CButton::Activate() {
  // The holder calls SendButtonEvent, which ignores the index 0. The look is applied again
  // afterwards, so a state changed while the event was handled becomes visible.
  if (activation_ != nullptr) activation_->Invoke(0);
  ApplyStateLook();
}

void CButton::SendButtonEvent(INT32) {
  // The owner hears that the pointer left before it hears of the activation, so it can end its
  // hover display first.
  if (hoverEvents_ != 0) {
    UINT32 detail = 1;
    SendOwnerEvent(this, kEventPointerLeft, &detail);
  }
  SendOwnerEvent(this, kEventActivate, nullptr, alwaysSend_ != 0 ? FocusRule::Any : FocusRule::ViewFocusable);
}

// Properties and data.

void CButton::ApplyProperties(const PropertyRecord *list) {
  // The base goes first because the code after the loop uses item fields such as FontGuid and
  // FontSize, and the loop may override view settings made there.
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  CView *textView = TextView();
  if (view == nullptr || textView == nullptr || titleArea_ == nullptr) return;
  // Records apply in list order and a later one wins: 330 followed by 332 with value 1 leaves the
  // text view's auto size on.
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 312: textView->SetHorizontalAlignment((INT32)value); break;
      case 328: textView->SetVerticalAlignment((INT32)value); break;
      case 330:
        textView->SetAutoSize(FALSE);
        titleArea_->SetAutoHeight(TRUE);
        break;
      case 332: textView->SetAutoSize(value != 0); break;
      case 333: textView->SetX((INT32)value); break;
      case 349: titleArea_->SetAutoSize(value != 0); break;
      case 350:
        if (iconView_ != nullptr) {
          iconView_->SetWidth((INT32)value);
          iconView_->SetHeight((INT32)value);
        }
        break;
      case 351:
        // The width goes to the view at once and is also kept in titleWidth_.
        view->SetWidth((INT32)value);
        titleWidth_ = (INT32)value;
        break;
      case 352: layoutMode_ = value; break;
      case 392: activateOnFocus_ = (UINT8)value; break;
      case 396: titleBackground_ = value; break;
      case 397: focusedTitleBackground_ = value; break;
      case 399: alwaysSend_ = (UINT8)value; break;
      case 401: hoverEvents_ = (UINT8)value; break;
      case 406:
        textView->SetAutoSize(FALSE);
        textView->SetAutoHeight(TRUE);
        break;
      default: break;
    }
  }
  if (FontGuid.Present) textWidget_->SetFontGuid(&FontGuid.Key);
  if (FindProperty(list, 310) != nullptr && FontSize != 0) textWidget_->FontSize = (INT32)FontSize;
  // Without a 306 record the view's present colour becomes the normal background. The normal look
  // applies even a colour of 0, so a stale entry here would wipe the view's own colour. The title
  // background is treated alike for 396.
  if (FindProperty(list, 306) == nullptr) Colors[kBackgroundNormal] = view->GetBackgroundColor();
  if (FindProperty(list, 396) == nullptr) titleBackground_ = textView->GetBackgroundColor();
  titleOpacity_ = titleArea_->GetAlpha();
  textView->SetHeight(view->GetHeight());
  // Done after the loop because 333 and 351 change the values used: a view 200 wide with the text
  // at x 10 gives a text width of 190.
  textView->SetWidth(view->GetWidth() - textView->GetX());
  textView->InvalidateContent();
}

void CButton::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  if (data == nullptr) return;
  CHAR16 *text = nullptr;
  FormatSetupValue(data, length, &text, GetValueKind(), kBaseSignedDecimal);
  // When the value yields no text, the old title and layout stay. Otherwise title_ takes over the
  // new block, and the destructor or the next title frees it.
  if (text == nullptr) return;
  FreeAndClear(&title_);
  title_ = text;
  LayOut(TRUE);
}

void CButton::SetButtonText(const CHAR16 *text) {
  if (text == nullptr) return;
  const UINTN bytes = (StrLen16(text) + 1) * sizeof(CHAR16);
  auto *copy = static_cast<CHAR16 *>(AllocateZeroPool(bytes));
  if (copy == nullptr) return;
  // The copy is made before the old title is freed, so text may point into the current title, as
  // GetTitle() returns it. "OK" takes (2 + 1) * 2 = 6 bytes.
  std::memcpy(copy, text, bytes);
  FreeAndClear(&title_);
  title_ = copy;
  LayOut(FALSE);
}

// The state look.

BOOLEAN CButton::ShowTitleImage(UINTN slot) { return ShowSlotImage(this, titleArea_, slot); }

void CButton::ShowIcon(UINTN icon) {
  // A title-only button and an unknown mode above 3 leave the icon view alone.
  if (layoutMode_ == kButtonTitleOnly || layoutMode_ > kButtonIconAbove) return;
  ShowIconImage(this, iconView_, icon);
}

// First picks one Look, then applies it. The order of the tests is the precedence: disabled or
// inactive, hovered, hovered and focused, focused, selected mark, normal. Values already in place
// are mostly not set again.
void CButton::ApplyStateLook() {
  CSetupItem::ApplyStateLook();
  CView *view = GetView();
  CView *textView = TextView();
  if (view == nullptr || textView == nullptr || titleArea_ == nullptr) return;
  struct Look {
    INT32 slot;  // -1: no image, the background only
    UINT32 background;
    // Zero normally means that no colour was configured and the current one stays; with this set,
    // 0 is applied as a real colour.
    BOOLEAN backgroundEvenIfZero;
    UINT32 text;
    const UINT32 *titleBackground;  // null: unchanged
    UINTN icon;
    BOOLEAN restoreOpacity;
  };
  Look look;
  const BOOLEAN focused = IsFocused(), hovered = IsHovered();
  if (GetState() == kItemDisabled || Inactive != 0) {
    look = {-1, Colors[kBackgroundDisabled], FALSE, Colors[kTextDisabled], nullptr, kIconDisabled, TRUE};
  } else if (hovered && !focused) {
    look = {kSlotHovered, Colors[kBackgroundHovered], FALSE, Colors[kTextHovered], &titleBackground_, kIconHovered, TRUE};
  } else if (hovered) {
    look = {kSlotHoveredFocused, Colors[kBackgroundHoveredFocused], FALSE, Colors[kTextHoveredFocused],
            &focusedTitleBackground_, kIconHoveredFocused, TRUE};
  } else if (focused) {
    look = {kSlotFocused, Colors[kBackgroundFocused], FALSE, Colors[kTextFocused], &focusedTitleBackground_,
            kIconFocused, TRUE};
  } else if (HasSelectedMark()) {
    // Keeps the colour of the focused background and replaces its alpha: 0xFF2060A0 becomes
    // 0x142060A0, about 8 percent opaque.
    const UINT32 faint = (Colors[kBackgroundFocused] & 0x00FFFFFF) | ((UINT32)kSelectedBackgroundAlpha << 24);
    // A selected item borrows the focused image, title background and icon, but leaves the title
    // area's opacity as it is.
    look = {kSlotFocused, faint, FALSE, Look1024, &focusedTitleBackground_, kIconFocused, FALSE};
  } else {
    look = {kSlotNormal, Colors[kBackgroundNormal], TRUE, Colors[kTextNormal], &titleBackground_, kIconNormal, TRUE};
  }
  // A shown image takes the place of the background colour, which then stays untouched; the colour
  // is the fallback for a state without an image.
  const BOOLEAN imageShown = look.slot >= 0 && ShowTitleImage((UINTN)look.slot);
  if (!imageShown) {
    // Hiding is left to the normal look. Another state without its own image keeps the one shown
    // before, for example the normal image while hovered.
    if (look.slot == kSlotNormal) titleArea_->SetShowImage(FALSE);
    if (look.background != view->GetBackgroundColor() && (look.background != 0 || look.backgroundEvenIfZero)) {
      view->SetBackgroundColor(look.background);
    }
  }
  if (look.text != 0 && look.text != textView->GetForegroundColor()) textView->SetForegroundColor(look.text);
  if (look.titleBackground != nullptr) {
    const UINT32 color = *look.titleBackground;
    // Compares addresses, not colours: the normal title background may be set to 0 to clear an
    // earlier one, while a focused title background of 0 changes nothing.
    const BOOLEAN evenIfZero = look.titleBackground == &titleBackground_;
    if (color != textView->GetBackgroundColor() && (color != 0 || evenIfZero)) textView->SetBackgroundColor(color);
  }
  ShowIcon(look.icon);
  // Skipped for the selected look, whose restoreOpacity is FALSE; the other looks return to the
  // opacity saved by Build or ApplyProperties.
  if (look.restoreOpacity && titleArea_->GetAlpha() != titleOpacity_) titleArea_->SetAlpha(titleOpacity_);
}

}  // namespace vexo::widgets
