// CEditBox: construction, properties, the limits from the value record, the bound value and
// its buffers, the look, pointer and focus. The keys are in EditBoxKeys.cpp.
#include "widgets/EditBox.h"

#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/nodes/ValueRecord.h"
#include "widgets/EditLimits.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"
#include "widgets/TextFieldLayout.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Holds an editable text next to the bound value: reference_ is the formatted value, edit_ the
// text being typed and mask_ a parallel run of mask characters for passwords. SetValueKind reads
// number base and length limits from the value record, and SetData uses them to format the value,
// fill the buffers and call Show. The record therefore has to be bound before the kind, and the
// kind set before the data. Leaving the field by click or focus loss goes through CommitOnLeave,
// which calls Enter for a modified text when automatic commit is on.
constexpr UINT32 kKindString = 105;
constexpr UINT32 kKindPassword = 114;

// Wipes a pool text over its length and frees it.
void WipeAndFree(CHAR16 **text, UINTN chars) {
  // A null text is skipped, and FreeAndClear nulls the pointer, so a repeated call does nothing.
  // chars includes the terminator.
  if (*text == nullptr) return;
  // Wiping must come before the free, since these buffers can hold a password in clear.
  WipeMemory(*text, chars * sizeof(CHAR16));
  FreeAndClear(text);
}

}  // namespace

RefPtr<CEditBox> CEditBox::Make(CView *parent) {
  CEditBox *box = new (std::nothrow) CEditBox();
  if (box == nullptr) return nullptr;
  box->Build(parent);
  return RefPtr<CEditBox>::Adopt(box);
}

void CEditBox::Build(CView *parent) {
  CSetupItem::Build(parent);
  BorderColor = 0xFFFFFFFF;
  FillColor = 0x33FFFFFF;
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr) return;
  view->SetFrameShadow(TRUE);
  view->SetFrameBorder(TRUE);
  view->SetFrameFill(TRUE);
  RefPtr<CTextWidget> widget = CTextWidget::Make(contentView_);
  if (!widget || widget->GetView() == nullptr) return;
  textWidget_ = widget.Get();
  textWidget_->FontSize = (INT32)(kEditFontSize * gToolkit.ScaleY);
  textWidget_->VerticalPlacement = 0;
  textWidget_->WordWrap = FALSE;
}

CEditBox::~CEditBox() {
  ReleaseBuffers();
  // StrLen16 is evaluated before WipeAndFree can make its own null test, so the pointer is checked
  // here.
  if (reference_ != nullptr) WipeAndFree(&reference_, StrLen16(reference_) + 1);
}

void CEditBox::ReleaseBuffers() {
  WipeAndFree(&edit_, (UINTN)maximumLength_ + 1);
  WipeAndFree(&mask_, (UINTN)maximumLength_ + 1);
  length_ = 0;
}

// Sorts the value kind into the class of field that decides on masking and keyboard mode. Password
// and string are tested first; what is neither of them nor numeric becomes Other.
CEditBox::Field CEditBox::FieldOf() const {
  const UINT32 kind = GetValueKind();
  if (kind == kKindPassword) return Field::Password;
  if (kind == kKindString) return Field::Text;
  return IsNumericKind(kind) ? Field::Number : Field::Other;
}

BOOLEAN CEditBox::SendEvent(UINT32 event, VOID *detail) { return SendOwnerEvent(this, event, detail); }

// Properties, limits and value.

void CEditBox::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 312: textWidget_->VerticalPlacement = (INT32)(value & 0xFF); break;
      case 333: textView->SetX((INT32)value); break;
      case 355: autoCommit_ = (UINT8)value; break;
      default: break;
    }
  }
  if (FontGuid.Present) textWidget_->SetFontGuid(&FontGuid.Key);
  // Without property 310 the text keeps the scaled default size from Build.
  if (FindProperty(list, 310) != nullptr && FontSize != 0) textWidget_->FontSize = (INT32)FontSize;
  if (Colors[kTextNormal] != 0) textView->SetForegroundColor(Colors[kTextNormal]);
  // With no background property, the view's present colour becomes the normal one, so the
  // ApplyStateLook call below has it to work with.
  if (FindProperty(list, 306) == nullptr) Colors[kBackgroundNormal] = view->GetBackgroundColor();
  textView->InvalidateContent();
  ApplyStateLook();
}

void CEditBox::SetValueKind(UINT32 kind) {
  CSetupItem::SetValueKind(kind);
  const VOID *record = GetValue();
  // Without a bound record there are no limits to read, and the earlier base and lengths stay.
  if (record == nullptr) return;
  // The present base goes in as the starting value, while both lengths start at 0.
  EditLimits limits{base_, 0, 0};
  ReadEditLimits(record, kind, &limits);
  base_ = limits.Base;
  minimumLength_ = limits.MinimumLength;
  maximumLength_ = limits.MaximumLength;
}

// Replaces the reference with a copy of the text; null clears it. The copy is made before the old
// reference is wiped, so a failed allocation keeps the old one.
void CEditBox::SetReference(const CHAR16 *text) {
  CHAR16 *copy = nullptr;
  if (text != nullptr) {
    const UINTN chars = StrLen16(text) + 1;
    copy = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
    if (copy == nullptr) return;
    std::memcpy(copy, text, chars * sizeof(CHAR16));
  }
  if (reference_ != nullptr) WipeAndFree(&reference_, StrLen16(reference_) + 1);
  reference_ = copy;
}

// Replaces the edit buffer, and for a password the mask, with text cut to maximumLength_. With a
// maximum of 4, a text of 6 characters keeps 4, and the fifth element stays 0 as terminator. Text
// must not point into edit_, which is freed before the copy; null gives an empty field. FALSE
// means that the old buffers and length are unchanged.
BOOLEAN CEditBox::FillEditBuffer(const CHAR16 *text) {
  if (maximumLength_ == 0) return FALSE;
  const UINTN chars = (UINTN)maximumLength_ + 1;
  auto *edit = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
  CHAR16 *mask = nullptr;
  if (edit != nullptr && FieldOf() == Field::Password) mask = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
  // Both allocations are settled before the old buffers go. On this path mask is null, so only
  // edit can need freeing.
  if (edit == nullptr || (FieldOf() == Field::Password && mask == nullptr)) {
    FreeAndClear(&edit);
    return FALSE;
  }
  ReleaseBuffers();
  edit_ = edit;
  mask_ = mask;
  UINTN length = text != nullptr ? StrLen16(text) : 0;
  if (length > maximumLength_) length = maximumLength_;
  if (length != 0) std::memcpy(edit_, text, length * sizeof(CHAR16));
  length_ = (UINT16)length;
  if (mask_ != nullptr) {
    for (UINTN i = 0; i < length; ++i) mask_[i] = kEditMaskCharacter;
  }
  return TRUE;
}

void CEditBox::Show() {
  if (textWidget_ == nullptr) return;
  if (edit_ == nullptr) {
    // Without a buffer the reference shows (a password as its run of masks).
    if (FieldOf() != Field::Password || reference_ == nullptr) {
      textWidget_->SetText(reference_);
      return;
    }
    const UINTN chars = StrLen16(reference_);
    // Room for 64 masks and a terminator: a reference of 70 characters shows as 64 masks.
    CHAR16 masks[65] = {};
    for (UINTN i = 0; i < chars && i < 64; ++i) masks[i] = kEditMaskCharacter;
    textWidget_->SetText(masks);
    return;
  }
  // Cuts the text at length_, which may be below the maximum; the buffer's extra element leaves
  // room for this when the field is full.
  edit_[length_] = 0;
  if (mask_ != nullptr) {
    mask_[length_] = 0;
    textWidget_->SetText(mask_);
  } else {
    textWidget_->SetText(edit_);
  }
}

void CEditBox::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  ReleaseBuffers();
  if (data != nullptr) {
    CHAR16 *text = nullptr;
    FormatSetupValue(data, length, &text, GetValueKind(), base_);
    SetReference(text);
    // The formatted text is a second clear copy of the value, so it is wiped once SetReference has
    // its own.
    if (text != nullptr) WipeAndFree(&text, StrLen16(text) + 1);
    // A maximum length of 0 makes this fail, and Show then falls back to the reference.
    FillEditBuffer(reference_);
    Show();
  }
  modified_ = 0;
  FitItemToTextView(this, GetContentView());
}

// Geometry and look.

void CEditBox::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  TextViewFollowsWidth(this, GetContentView());
}

void CEditBox::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  TextViewFollowsHeight(this, GetContentView());
}

void CEditBox::ApplyStateLook() {
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  UINT8 look = kLookNormal, text = kTextNormal, background = kBackgroundNormal;
  // Disabled beats hovered, and hovered beats focused. Hovered and focused together share the
  // hovered text and background and differ only in the frame look.
  if (GetState() == kItemDisabled) {
    look = kLookDisabled, text = kTextDisabled, background = kBackgroundDisabled;
  } else if (IsHovered()) {
    look = IsFocused() ? kLookHoveredFocused : kLookHovered, text = kTextHovered, background = kBackgroundHovered;
  } else if (IsFocused()) {
    look = kLookFocused, text = kTextFocused, background = kBackgroundFocused;
  }
  ApplyTextLookColors(this, textView, background, text);
  // The frame colours as they are: 0 leaves that part of the frame undrawn.
  if (BorderColor != BorderLooks[look] || FillColor != FillLooks[look]) {
    BorderColor = BorderLooks[look];
    FillColor = FillLooks[look];
    view->InvalidateContent();
  }
}

void CEditBox::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  UINT32 mode = 0;
  // Text and password fields take mode 3 whatever base_ holds. For the rest the base decides:
  // signed or unsigned decimal gives 1, hex gives 2 and any other base leaves 0.
  if (FieldOf() == Field::Text || FieldOf() == Field::Password) {
    mode = 3;
  } else if (base_ == kBaseSignedDecimal || base_ == kBaseUnsignedDecimal) {
    mode = 1;
  } else if (base_ == kBaseHex) {
    mode = 2;
  }
  ShowOnScreenKeyboard(mode);
  ApplyStateLook();
}

void CEditBox::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  // The pointer position counts from the hit view, so x = 5 in a view at 100 becomes 105 on the
  // screen. Without a hit view the coordinates are used as they are.
  const INT32 screenX = x + (hit != nullptr ? hit->GetAbsoluteX() : 0), screenY = y + (hit != nullptr ? hit->GetAbsoluteY() : 0);
  if (!IsPointerOnKeyboardOverlay(screenX, screenY, hit)) {
    HideOnScreenKeyboard();
  }
  CommitOnLeave();
  ApplyStateLook();
}

void CEditBox::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // A repeated enter while already hovered is dropped before it reaches the base class.
  if (IgnoresInput() || IsHovered()) return;
  CSetupItem::OnPointerEnter(x, y, flags, hit);
}

void CEditBox::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
}

void CEditBox::CommitOnLeave() {
  // Left during its own Enter (the range box took the focus): that Enter finishes the edit.
  if (autoCommit_ == 0 || modified_ == 0 || entering_ != 0) return;
  Enter();
  // Cleared so that a click elsewhere followed by focus loss, both of which come through here,
  // commits a single edit once.
  modified_ = 0;
}

void CEditBox::OnFocusGained() { CSetupItem::OnFocusGained(); }

void CEditBox::OnFocusLost() {
  CSetupItem::OnFocusLost();
  // A cleared field shows the old value again.
  if (edit_ != nullptr && length_ == 0 && reference_ != nullptr) {
    FillEditBuffer(reference_);
    Show();
  }
  CommitOnLeave();
  ApplyStateLook();
  HideOnScreenKeyboard();
}

}  // namespace vexo::widgets
