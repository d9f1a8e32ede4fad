// CTextArea: construction, properties, the limits and the bound value with its buffers, the
// look, pointer and focus. The keys and the caret's moves are in TextAreaKeys.cpp.
#include "widgets/TextArea.h"

#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputNeeds.h"
#include "widgets/EditLimits.h"
#include "widgets/PropertyValues.h"
#include "widgets/TextFieldLayout.h"
#include "widgets/ValueFormat.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

// Null only when the area itself cannot be allocated. An area whose text widget failed is still
// returned, which is why the other methods test textWidget_ or GetContentView.
RefPtr<CTextArea> CTextArea::Make(CView *parent) {
  CTextArea *area = new (std::nothrow) CTextArea();
  if (area == nullptr) return nullptr;
  area->Build(parent);
  return RefPtr<CTextArea>::Adopt(area);
}

void CTextArea::Build(CView *parent) {
  CSetupItem::Build(parent);
  BorderColor = 0;
  if (contentView_ == nullptr) return;
  RefPtr<CTextWidget> widget = CTextWidget::Make(contentView_);
  // The widget is stored only once it is known to have a view, so code that finds textWidget_ set
  // uses its view without another test.
  if (!widget || widget->GetView() == nullptr) return;
  textWidget_ = widget.Get();
  // The default size follows the vertical scale and is cut to whole pixels: at scale 1.5 it is 30.
  textWidget_->FontSize = (INT32)((float)kTextAreaFontSize * gToolkit.ScaleY);
  textWidget_->VerticalPlacement = 0;
  textWidget_->CaretVisible = TRUE;
  textWidget_->LineSpacingFactor = 1.0f;
  textWidget_->LineSpacingExtra = kTextAreaLineSpacing;
}

CTextArea::~CTextArea() {
  ReleaseBuffers();
  FreeAndClear(&reference_);
}

// Both buffers go together and the length drops to 0, so no method sees a length without text
// behind it. The reference text and the caret stay.
void CTextArea::ReleaseBuffers() {
  FreeAndClear(&edit_);
  FreeAndClear(&undo_);
  length_ = 0;
}

// Properties, limits and value.

void CTextArea::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  CView *textView = GetContentView();
  if (view == nullptr || textView == nullptr) return;
  // Summed afresh for each list, each inset counted twice: 322 with 4 and 333 with 10 give 8 + 20
  // = 28, in whichever order they come. CountEditLines takes the sum off the view's width before
  // it wraps.
  INT32 rightInset = 0;
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 312: textWidget_->VerticalPlacement = (INT32)(value & 0xFF); break;
      case 322: rightInset += 2 * (INT32)value; break;
      case 333:
        textView->SetX((INT32)value);
        rightInset += 2 * (INT32)value;
        break;
      default: break;
    }
  }
  textWidget_->RightInset = rightInset;
  if (FontGuid.Present) textWidget_->SetFontGuid(&FontGuid.Key);
  // A list without 310 keeps the size already in use, be it the scaled default or an earlier
  // setting.
  if (FindProperty(list, 310) != nullptr && FontSize != 0) textWidget_->FontSize = (INT32)FontSize;
  if (Colors[kTextNormal] != 0) textView->SetForegroundColor(Colors[kTextNormal]);
  // ApplyStateLook applies the normal background whatever it is, so without a 306 record the
  // view's present colour is taken over here; otherwise leaving the focused look would not bring
  // it back.
  if (FindProperty(list, 306) == nullptr) Colors[kBackgroundNormal] = view->GetBackgroundColor();
  textView->InvalidateContent();
}

// Needs the bound value in place; without one the base and the maximum length stay as they are. It
// has to run before SetData, which formats with this base and sizes the buffers by this maximum.
void CTextArea::SetValueKind(UINT32 kind) {
  CSetupItem::SetValueKind(kind);
  const VOID *record = GetValue();
  if (record == nullptr) return;
  EditLimits limits{base_, 0, 0};
  ReadEditLimits(record, kind, &limits);
  base_ = limits.Base;
  maximumLength_ = limits.MaximumLength;
}

// Rebuilds the editing state from the value: the formatted text becomes the reference, and a copy
// held to the maximum length becomes the edit buffer. A maximum of 0 gives no buffers, so the text
// is shown but cannot be edited.
void CTextArea::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  ReleaseBuffers();
  if (data != nullptr) {
    CHAR16 *text = nullptr;
    FormatSetupValue(data, length, &text, GetValueKind(), base_);
    FreeAndClear(&reference_);
    reference_ = text;
    if (maximumLength_ != 0) {
      // One character more than the maximum for the terminator: a maximum of 40 takes 82 bytes.
      // The undo buffer has the same size because Insert copies the whole block back and forth.
      const UINTN bytes = ((UINTN)maximumLength_ + 1) * sizeof(CHAR16);
      edit_ = static_cast<CHAR16 *>(AllocateZeroPool(bytes));
      undo_ = static_cast<CHAR16 *>(AllocateZeroPool(bytes));
      // Without both buffers the text area does not edit.
      if (edit_ == nullptr || undo_ == nullptr) ReleaseBuffers();
    }
    if (edit_ != nullptr) {
      UINTN chars = reference_ != nullptr ? StrLen16(reference_) : 0;
      // A text of 50 characters with a maximum of 40 is cut to 40 in the edit buffer; the zeroed
      // pool already holds the terminator after them.
      if (chars > maximumLength_) chars = maximumLength_;
      if (chars != 0) std::memcpy(edit_, reference_, chars * sizeof(CHAR16));
      length_ = (UINT16)chars;
    }
    // A shorter new value pulls the caret back to its end, and without an edit buffer to 0. Insert
    // and Backspace compute the size of their moves from length minus caret and need the caret
    // within the length.
    if (caret_ > length_) caret_ = length_;
    if (textWidget_ != nullptr) {
      textWidget_->CaretIndex = caret_;
      // The reference is what shows until the first Show, which switches the widget to the edit
      // buffer.
      textWidget_->SetText(reference_);
    }
  }
  FitItemToTextView(this, GetContentView());
}

// Geometry and look.

void CTextArea::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  TextViewFollowsWidth(this, GetContentView());
}

void CTextArea::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  TextViewFollowsHeight(this, GetContentView());
}

// The disabled and focused looks apply only their set colours; the normal background applies
// whatever it is. Hovering changes nothing.
void CTextArea::ApplyStateLook() {
  UINT8 text = kTextNormal, background = kBackgroundNormal;
  // Disabled is tested first, so it wins over focus when both hold.
  if (GetState() == kItemDisabled) {
    text = kTextDisabled, background = kBackgroundDisabled;
  } else if (IsFocused()) {
    text = kTextFocused, background = kBackgroundFocused;
  }
  ApplyTextLookColors(this, GetContentView(), background, text);
}

// Pointer and focus.

void CTextArea::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  // The coordinates are relative to the view that was hit: x 12 in a view at 100 is 112 on the
  // screen. Without a hit view they are used as they are.
  const INT32 screenX = x + (hit != nullptr ? hit->GetAbsoluteX() : 0);
  const INT32 screenY = y + (hit != nullptr ? hit->GetAbsoluteY() : 0);
  if (!IsPointerOnKeyboardOverlay(screenX, screenY, hit)) HideOnScreenKeyboard();
}

void CTextArea::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // A repeated enter while already hovered does not reach the base class.
  if (IgnoresInput() || IsHovered()) return;
  CSetupItem::OnPointerEnter(x, y, flags, hit);
}

void CTextArea::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
}

void CTextArea::OnFocusGained() {
  CSetupItem::OnFocusGained();
  if (textWidget_ != nullptr) {
    textWidget_->CaretVisible = TRUE;
    textWidget_->GetView()->InvalidateContent();
  }
  ApplyStateLook();
}

// The edited text becomes a data block of its own size: a text longer than the value it came
// from is kept whole, never written past the old block.
void CTextArea::OnFocusLost() {
  CSetupItem::OnFocusLost();
  if (length_ != 0 && edit_ != nullptr && GetData() != nullptr) {
    // The size includes the terminator, which the zeroed pool supplies: 5 characters make 12
    // bytes. If the allocation fails, the old data stays.
    const UINT32 bytes = ((UINT32)length_ + 1) * sizeof(CHAR16);
    auto *copy = static_cast<CHAR16 *>(AllocateZeroPool(bytes));
    if (copy != nullptr) {
      std::memcpy(copy, edit_, (UINTN)length_ * sizeof(CHAR16));
      // The base class's SetData is called on purpose: this class's own would release the edit
      // buffer and format the text anew, while here only the data block is to change and the
      // buffers and caret stay for the next focus.
      CSetupItem::SetData(copy, bytes);
    }
  }
  if (textWidget_ != nullptr) {
    textWidget_->CaretVisible = FALSE;
    textWidget_->GetView()->InvalidateContent();
  }
  ApplyStateLook();
  HideOnScreenKeyboard();
}

}  // namespace vexo::widgets
