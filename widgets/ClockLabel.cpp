/*
 * Shows the date, weekday and time in three text widgets beside a small button and keeps them
 * current from the firmware's clock. Build creates the parts and registers the embedded timer
 * object, whose calls arrive in Tick; the destructor takes the timer out again. Tick and
 * ApplyProperties both read the clock through ReadClock and pass formatted strings to ShowText,
 * which frees them. Clicks, Enter and the button meet in Activate. A part that could not be made
 * stays null, and the code that uses it tests for that.
 */
#include "widgets/ClockLabel.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/merge/DateHelpers.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/TimerManager.h"
#include "widgets/OwnerEvent.h"
#include "widgets/ValueFormat.h"

#include <uefi/Guid.h>

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr const CHAR16 *kWeekdays[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                                       u"Thursday", u"Friday", u"Saturday"};
constexpr UINT32 kKindDate = 108;
constexpr UINT32 kKindShortTime = 116;
constexpr const CHAR16 *kPlaceholderDate = u"20130101";

// The cast drops the fraction: 15 at a scale of 1.5 gives 22.
INT32 ScaledX(INT32 value) { return (INT32)(value * gToolkit.ScaleX); }
INT32 ScaledY(INT32 value) { return (INT32)(value * gToolkit.ScaleY); }

}  // namespace

const CHAR16 *WeekdayName(UINTN Day) { return Day < 7 ? kWeekdays[Day] : nullptr; }

RefPtr<CClockLabel> CClockLabel::Make(CView *parent) {
  CClockLabel *clock = new (std::nothrow) CClockLabel();
  if (clock == nullptr) return nullptr;
  // Build reports no failure, so a label that lacks some of its parts is still returned.
  clock->Build(parent);
  return RefPtr<CClockLabel>::Adopt(clock);
}

void CClockLabel::Build(CView *parent) {
  CSetupItem::Build(parent);
  // OnGuiTimer uses Owner without a test, so it must be set before the timer is added below.
  ticker_.Owner = this;
  // Without a content view there are no texts, no button and no timer; timerId_ stays kNoTimer and
  // the destructor removes nothing.
  if (contentView_ == nullptr) return;
  struct Text {
    CTextWidget **widget;
    INT32 size;
  };
  for (const Text &text : {Text{&time_, kClockTimeFontSize}, Text{&date_, kClockDateFontSize},
                           Text{&weekday_, kClockDateFontSize}}) {
    RefPtr<CTextWidget> widget = CTextWidget::Make(contentView_);
    if (!widget || widget->GetView() == nullptr) continue;
    *text.widget = widget.Get();
    widget->FontSize = ScaledY(text.size);
    widget->VerticalPlacement = 1;
    widget->MultiLine = FALSE;
    widget->WordWrap = FALSE;
    widget->GetView()->SetForegroundColor(0xFFFFFFFF);
  }
  // The texts keep their whole width: at the large size "00:00" is wider than its 82 px, and
  // the four-digit year does not fit the date's 70 px.
  if (time_ != nullptr) time_->GetView()->SetAutoWidth(TRUE);
  if (date_ != nullptr) date_->GetView()->SetAutoWidth(TRUE);
  GetView()->SetFocusable(TRUE);
  RefPtr<CButton> button = CButton::Make(contentView_);
  if (button && button->GetView() != nullptr) {
    button_ = button.Get();
    CView *buttonView = button_->GetView();
    buttonView->SetWidth(ScaledX(kClockButtonSize));
    buttonView->SetHeight(ScaledY(kClockButtonSize));
    buttonView->SetX(ScaledX(kClockButtonX));
    buttonView->SetY(0);
    // The handle carries the label itself, not a real descriptor; OnButtonEvent casts it back to
    // the same type.
    button_->SetEngineHandle(reinterpret_cast<NodeDescriptor *>(this));
    button_->SetCallback(OnButtonEvent);
  }
  // Added last, when the widgets that Tick fills are in place.
  timerId_ = AddCallbackTimer(GetTimerManager(), &ticker_, 1);
}

CClockLabel::~CClockLabel() {
  // The timer manager holds a pointer to ticker_, a member of this object, so the timer has to go
  // before the label does.
  if (timerId_ != kNoTimer) RemoveTimer(GetTimerManager(), timerId_);
}

// Activation.

void CClockLabel::Activate() { SendOwnerEvent(this, kEventActivate); }

VOID CClockLabel::OnButtonEvent(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
  // Only the button's activation: its focus events would open the dialog on a mere move.
  if (descriptor == nullptr || record == nullptr || record[0] != kEventActivate) return;
  reinterpret_cast<CClockLabel *>(descriptor)->Activate();
}

void CClockLabel::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (!IgnoresInput()) Activate();
}

BOOLEAN CClockLabel::OnKey(UINT32 action) {
  if (action == (UINT32)EngineAction::Enter) {
    Activate();
    return TRUE;
  }
  return CSetupItem::OnKey(action);
}

void CClockLabel::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // A second enter while the label is already hovered is dropped.
  if (IgnoresInput() || IsHovered()) return;
  CSetupItem::OnPointerEnter(x, y, flags, hit);
  CWidget::OnPointerEnter(x, y, flags, hit);
}

void CClockLabel::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
  CWidget::OnPointerLeave(x, y, flags, hit);
}

void CClockLabel::SetState(UINT32 state) {
  CSetupItem::SetState(state);
  if (button_ != nullptr) button_->SetState(state);
}

void CClockLabel::ApplyStateLook() {
  // Hover wins over focus. When the chosen look's colour is 0 the texts keep the colour they have;
  // there is no fallback to the normal one.
  const UINT32 color = IsHovered() ? Colors[kTextHovered] : IsFocused() ? Colors[kTextFocused] : Colors[kTextNormal];
  if (color == 0) return;
  for (CTextWidget *text : {date_, time_, weekday_}) {
    if (text != nullptr && text->GetView()->GetForegroundColor() != color) text->GetView()->SetForegroundColor(color);
  }
  if (GetView() != nullptr) GetView()->InvalidateContent();
}

// The clock and the texts.

BOOLEAN CClockLabel::ReadClock(EFI_TIME *now) const {
  if (gRT == nullptr || EFI_ERROR(gRT->GetTime(now, nullptr))) return FALSE;
  // A clock that answers with month 0 or day 32 counts as a failed read, so such a date does not
  // reach DayOfWeek or the formatting.
  return now->Month >= 1 && now->Month <= 12 && now->Day >= 1 && now->Day <= 31;
}

// Takes over the text and frees it whether or not it was shown, so callers must not use the
// pointer afterwards.
void CClockLabel::ShowText(CTextWidget *widget, CHAR16 *text) {
  if (widget != nullptr && text != nullptr) widget->SetText(text);
  FreeAndClear(&text);
}

void CClockLabel::PlaceText(CTextWidget *widget, INT32 x, INT32 width, INT32 height, INT32 y) {
  if (widget == nullptr) return;
  CView *view = widget->GetView();
  // Build gives the time and the date auto width, so the widths passed for those two are not
  // applied while that setting holds.
  if (!view->IsAutoWidth()) view->SetWidth(ScaledX(width));
  view->SetHeight(ScaledY(height));
  view->SetX(ScaledX(x));
  view->SetY(ScaledY(y));
}

void CClockLabel::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  // The button's icon of each look, when its package and id are both known.
  static constexpr struct {
    UINT32 package, id;
    UINTN icon;  // into the item's icon packages (377-381) and ids (382-386)
  } kIcons[] = {{377, 382, 0}, {378, 383, 1}, {381, 386, 4}};
  // The records only say which pair was touched; the values come from ExtraValues and ExtraTexts,
  // so the base call has to come first. Either half of a pair finds the other there: 381 or 386
  // leads to slot 4.
  for (const PropertyRecord *record = list; record != nullptr && button_ != nullptr; record = record->Next) {
    for (const auto &icon : kIcons) {
      if (record->Id != icon.package && record->Id != icon.id) continue;
      if (ExtraValues[icon.icon] == 0) continue;
      EFI_GUID package;
      // The slot's bytes are copied into a GUID, which avoids reading them through a pointer of
      // another type.
      std::memcpy(&package, ExtraTexts[icon.icon], sizeof(package));
      if (IsZeroGuid(package)) continue;
      button_->GetTitleArea()->SetShowImage(TRUE);
      button_->GetTitleArea()->SetImageById(&package, ExtraValues[icon.icon]);
    }
  }
  if (FontGuid.Present) {
    for (CTextWidget *text : {date_, time_, weekday_}) {
      if (text != nullptr) text->SetFontGuid(&FontGuid.Key);
    }
  }
  EFI_TIME now = {};
  const BOOLEAN read = ReadClock(&now);
  if (read) weekdayIndex_ = DayOfWeek(now);
  const INT32 height = GetView() != nullptr ? GetView()->GetHeight() : 0;
  if (date_ != nullptr) {
    // Stands in until a Tick reads the clock, and gives the view a text before its height is used
    // for placing.
    date_->SetText(kPlaceholderDate);
    // The date is centred on the upper quarter line and moved down by 4, the weekday on the lower
    // one. At scale 1, a height of 60 and 15 px texts give y 15 - 7 + 4 = 12 and 15 + 30 - 7 = 38.
    PlaceText(date_, 0, 70, 15, height / 4 - date_->GetView()->GetHeight() / 2 + 4);
  }
  if (time_ != nullptr) {
    CHAR16 *text = nullptr;
    // After a failed read the text stays null, and ShowText then leaves the widget as it was.
    if (read) FormatSetupValue(&now, sizeof(now), &text, kKindShortTime, 0);
    ShowText(time_, text);
    PlaceText(time_, 70, 82, 36, height / 2 - time_->GetView()->GetHeight() / 2 - 2);
  }
  if (weekday_ != nullptr) {
    if (read) weekday_->SetText(WeekdayName(weekdayIndex_));
    PlaceText(weekday_, 0, 70, 15, height / 4 + height / 2 - weekday_->GetView()->GetHeight() / 2);
  }
}

// All three texts come from one reading, so the date and the weekday cannot disagree around
// midnight.
void CClockLabel::Tick() {
  EFI_TIME now = {};
  if (!ReadClock(&now)) return;
  weekdayIndex_ = DayOfWeek(now);
  CHAR16 *date = nullptr;
  FormatSetupValue(&now, sizeof(now), &date, kKindDate, 0);
  ShowText(date_, date);
  CHAR16 *time = nullptr;
  FormatSetupValue(&now, sizeof(now), &time, kKindShortTime, 0);
  ShowText(time_, time);
  if (weekday_ != nullptr) weekday_->SetText(WeekdayName(weekdayIndex_));
}

}  // namespace vexo::widgets
