// CDateTimeBox's popup: opening and closing with their events, the fields in and out of the
// focus chain, the highlight, the keys, the steppers, Set and Cancel.
#include "widgets/DateTimeBox.h"

#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/OwnerEvent.h"

#include <cstring>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Room for the longest text a record can give: a year of 65535, or a byte of 255 between two
// blanks, takes five characters and the terminator.
constexpr UINTN kFieldTextChars = 8;
// Where the titles sit in their buttons, from the left edge.
constexpr INT32 kSetTitleX = 30;
constexpr INT32 kCancelTitleX = 15;

}  // namespace

// Relies on the order of the button numbers: the up steppers lie below kDownFirst, the down
// steppers below kSetButton, and a number past Set cancels. The distance from the first button of
// a range is the field index.
void CDateTimeBox::OnButton(UINTN button) {
  if (!open_) return;
  if (button < kDownFirst) {
    Step(button - kUpFirst, TRUE);
  } else if (button < kSetButton) {
    Step(button - kDownFirst, FALSE);
  } else if (button == kSetButton) {
    Set();
  } else {
    Cancel();
  }
}

// The event carries the address of a parameter, so the pointer holds only while the event is being
// sent.
void CDateTimeBox::SendPopupEvent(UINT32 detail) { SendOwnerEvent(this, kEventPageTick, &detail); }

void CDateTimeBox::ShowField(UINTN field) {
  if (fields_[field] == nullptr) return;
  CHAR16 text[kFieldTextChars] = {};
  FormatField(field, working_[field], text, kFieldTextChars);
  fields_[field]->SetText(text);
}

// Gives the border and the focused colour to one field and takes them from the other two, then
// moves the focus there. The field must be 0 to 2, as it indexes fields_ unchecked.
void CDateTimeBox::Highlight(UINTN field) {
  for (UINTN i = 0; i < 3; ++i) {
    if (fields_[i] == nullptr) continue;
    CView *view = fields_[i]->GetView();
    view->SetFrameBorder(i == field);
    const UINT32 color = i == field ? Colors[kTextFocused] : Colors[kTextNormal];
    // A colour of 0 leaves the text as it is.
    if (color != 0 && view->GetForegroundColor() != color) view->SetForegroundColor(color);
  }
  highlighted_ = field;
  if (fields_[field] != nullptr) FocusViewInListeners(GetGuiManager(), fields_[field]->GetView());
}

// The width comes first because the new layout depends on it, and the height is measured only
// after that. It is the lowest bottom edge of the visible children: one at y 0 with height 30 and
// one at y 40 with height 25 give 65.
void CDateTimeBox::PlacePopup() {
  if (popup_ == nullptr) return;
  popup_->SetWidth(GetContentWidth());
  popup_->Relayout();
  INT32 bottom = 0;
  for (CView *child = popup_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->IsVisible() && child->GetY() + child->GetHeight() > bottom) bottom = child->GetY() + child->GetHeight();
  }
  popup_->SetHeight(bottom);
}

void CDateTimeBox::Open() {
  CView *view = GetView();
  if (view == nullptr || popup_ == nullptr) return;
  ApplyStateLook();
  // Set before the event goes out, so a handler that calls back into the box finds it open.
  open_ = TRUE;
  SendPopupEvent(kPopupOpened);
  // Has to be read before the box grows below; Close restores this height.
  closedHeight_ = view->GetHeight();
  if (valueText_ != nullptr) valueText_->GetView()->SetVisible(FALSE);
  for (CButton *button : buttons_) {
    if (button != nullptr) button->SetState(kItemNormal);
  }
  for (CTextWidget *field : fields_) {
    if (field != nullptr) field->GetView()->SetVisible(TRUE);
  }
  popup_->SetVisible(TRUE);
  EFI_TIME value = {};
  // A bound value shorter than EFI_TIME fills only the front of the record and the rest stays
  // zero. With no value at all the fields start at 0, and the first step brings them into range.
  const UINTN bytes = valueLength_ < sizeof(value) ? valueLength_ : sizeof(value);
  if (GetData() != nullptr) std::memcpy(&value, GetData(), bytes);
  ReadFields(value, working_);
  for (UINTN i = 0; i < 3; ++i) ShowField(i);
  struct Title {
    UINTN button;
    const CHAR16 *text;
    INT32 x;
  };
  for (const Title &title : {Title{kSetButton, u"Set", kSetTitleX}, Title{kCancelButton, u"Cancel", kCancelTitleX}}) {
    CButton *button = buttons_[title.button];
    if (button == nullptr) continue;
    button->SetButtonText(title.text);
    CView *textView = button->GetTextWidget()->GetView();
    textView->SetX(title.x);
    // Centres the title: a button 40 high with a text 16 high puts it at y 12.
    textView->SetY(button->GetView()->GetHeight() / 2 - textView->GetHeight() / 2);
  }
  PlacePopup();
  // Needs the popup height PlacePopup has just measured; the inset counts once above and once
  // below.
  view->SetHeight(popup_->GetHeight() + 2 * VerticalInset);
  CView *fieldViews[3] = {GetFieldView(0), GetFieldView(1), GetFieldView(2)};
  for (CView *fieldView : fieldViews) {
    if (fieldView != nullptr) fieldView->SetFocusable(TRUE);
  }
  // The fields must be in the focus chain before Highlight focuses the first one.
  InsertFocusEntries(view, fieldViews, 3);
  Highlight(0);
}

void CDateTimeBox::Close() {
  // A second call does nothing, so the closed event is sent once for each opening and the saved
  // height is not applied again.
  if (!open_) return;
  open_ = FALSE;
  CView *view = GetView();
  for (CButton *button : buttons_) {
    if (button != nullptr) button->SetState(kItemHidden);
  }
  for (CTextWidget *field : fields_) {
    if (field != nullptr) field->GetView()->SetVisible(FALSE);
  }
  if (popup_ != nullptr) {
    popup_->InvalidateRect();
    popup_->SetVisible(FALSE);
  }
  if (view != nullptr) {
    // The focus returns to the box before the fields leave the chain, so it is not left on an
    // entry that is being removed.
    FocusViewInListeners(GetGuiManager(), view);
    CView *fieldViews[3] = {GetFieldView(0), GetFieldView(1), GetFieldView(2)};
    RemoveFocusEntries(view, fieldViews, 3);
    view->SetHeight(closedHeight_);
  }
  if (valueText_ != nullptr) valueText_->GetView()->SetVisible(TRUE);
  ApplyStateLook();
  SendPopupEvent(kPopupClosed);
}

void CDateTimeBox::Step(UINTN field, BOOLEAN up) {
  StepField(working_, field, up);
  // A step can shorten the day (the month's last day): every field shows again.
  for (UINTN i = 0; i < 3; ++i) ShowField(i);
}

void CDateTimeBox::Set() {
  // The owner may rebind the box while it handles the value.
  RefPtr<CDateTimeBox> keep(this);
  if (VOID *value = GetData()) {
    // Through a whole record: the bound value may be shorter than one.
    EFI_TIME edited = {};
    const UINTN bytes = valueLength_ < sizeof(edited) ? valueLength_ : sizeof(edited);
    std::memcpy(&edited, value, bytes);
    // The record was filled from the bound value first, so what the box does not edit survives.
    // Only the same number of bytes goes back: a 4-byte value takes year, month and day and
    // nothing past them.
    WriteFields(&edited, working_);
    std::memcpy(value, &edited, bytes);
    SendOwnerEvent(this, kEventActivate, value);
  }
  Close();
}

void CDateTimeBox::Cancel() {
  RefPtr<CDateTimeBox> keep(this);
  // The same event as for Set, but with no value passed. The bound value is untouched, and the
  // edits in working_ are lost when the next Open reads the fields again.
  SendOwnerEvent(this, kEventActivate);
  Close();
}

// Returns 0 to 2 for a field, 8 plus the button number for Set or Cancel, -1 when nothing has the
// focus and -2 when it is on another view. The offset of 8 keeps buttons and fields apart.
INT32 CDateTimeBox::FocusedPart() const {
  CView *focused = FindFocusTarget(kFocusCurrent);
  if (focused == nullptr) return -1;
  for (UINTN i = 0; i < 3; ++i) {
    if (focused == GetFieldView(i)) return (INT32)i;
  }
  for (UINTN b : {kSetButton, kCancelButton}) {
    if (buttons_[b] != nullptr && focused == buttons_[b]->GetView()) return (INT32)(8 + b);
  }
  return -2;
}

BOOLEAN CDateTimeBox::OnKey(UINT32 action) {
  const auto key = (EngineAction)action;
  if (!open_) {
    if (key == EngineAction::Enter) {
      if (IgnoresInput()) return FALSE;
      Open();
      return TRUE;
    }
    // Reported as not handled without asking the base class, so the caller can act on Escape while
    // the box is closed.
    if (key == EngineAction::Escape) return FALSE;
    return CSetupItem::OnKey(action);
  }
  // Escape drops the edits as Cancel does, but sends no kEventActivate; the owner hears only that
  // the popup closed.
  if (key == EngineAction::Escape) {
    Close();
    return TRUE;
  }
  const BOOLEAN arrow = key == EngineAction::Left || key == EngineAction::Right || key == EngineAction::Up ||
                        key == EngineAction::Down;
  const INT32 part = FocusedPart();
  if (key == EngineAction::Enter) {
    // Enter sets the value only from a field. On Set or Cancel it is left unhandled here.
    if (part < 0 || part >= 3) return FALSE;
    Set();
    return TRUE;
  }
  if (!arrow || part == -1) return FALSE;
  if (part >= 0 && part < 3) {
    // Adding 2 modulo 3 is one step back without going below zero: field 0 goes to 2. Right goes
    // from 2 to 0 in the same way.
    if (key == EngineAction::Left) Highlight(((UINTN)part + 2) % 3);
    if (key == EngineAction::Right) Highlight(((UINTN)part + 1) % 3);
    if (key == EngineAction::Up || key == EngineAction::Down) Step((UINTN)part, key == EngineAction::Up);
    return TRUE;
  }
  if (part >= 8) {
    // Between Set and Cancel.
    CButton *other = buttons_[part == (INT32)(8 + kSetButton) ? kCancelButton : kSetButton];
    if (other != nullptr) FocusViewInListeners(GetGuiManager(), other->GetView());
  }
  // Arrows are also consumed when the focus is on some other view (-2), so they do not reach the
  // caller while the popup is open.
  return TRUE;
}

// The popup buttons turn their arrows into messages to the box.
void CDateTimeBox::OnMessage(UINT32 message) {
  // The arrows take the same path as keys only while the popup is open; otherwise the base class
  // handles these messages.
  if (open_) {
    switch (message) {
      case kMessageNavigateLeft: OnKey((UINT32)EngineAction::Left); return;
      case kMessageNavigateRight: OnKey((UINT32)EngineAction::Right); return;
      case kMessageNavigateUp: OnKey((UINT32)EngineAction::Up); return;
      case kMessageNavigateDown: OnKey((UINT32)EngineAction::Down); return;
      default: break;
    }
  }
  CSetupItem::OnMessage(message);
}

// Walks up the parents, so the box's own view counts as inside. A null view gives FALSE, and a
// click that hits no view therefore closes the popup.
BOOLEAN CDateTimeBox::IsInsideItem(const CView *view) const {
  for (const CView *up = view; up != nullptr; up = up->GetParent()) {
    if (up == GetView()) return TRUE;
  }
  return FALSE;
}

void CDateTimeBox::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput() || !open_ || IsInsideItem(hit)) return;
  Close();
}

}  // namespace vexo::widgets
