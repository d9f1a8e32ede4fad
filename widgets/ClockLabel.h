// The clock label (kind 1015): today's date, the weekday (fixed English names) and the time of
// day from the real-time clock, read every 100 ms, with a small button beside them. A click,
// Enter or the button sends the owner event 9 (the frame opens the date and time dialog).
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/loop/GuiListeners.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/Button.h"

namespace vexo::widgets {

inline constexpr INT32 kClockTimeFontSize = 32;
inline constexpr INT32 kClockDateFontSize = 12;
inline constexpr INT32 kClockButtonSize = 18;
inline constexpr INT32 kClockButtonX = 152;

// "Sunday" ... "Saturday" for 0-6, else null.
const CHAR16 *WeekdayName(UINTN Day);

class CClockLabel : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CClockLabel"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CClockLabel> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void Activate() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetState(UINT32 state) override;
  toolkit::CView *GetContentView() const override { return date_ != nullptr ? date_->GetView() : nullptr; }
  void ApplyStateLook() override;

  // Reads the clock and shows the new texts; a failed read keeps the last ones.
  void Tick();
  const CHAR16 *GetDateText() const { return date_ != nullptr ? date_->GetText() : u""; }
  const CHAR16 *GetTimeText() const { return time_ != nullptr ? time_->GetText() : u""; }
  const CHAR16 *GetWeekdayText() const { return weekday_ != nullptr ? weekday_->GetText() : u""; }
  CButton *GetButton() const { return button_; }
  UINT32 GetTimerId() const { return timerId_; }

 protected:
  CClockLabel() = default;
  ~CClockLabel() override;
  void Build(toolkit::CView *parent);

 private:
  struct TickTimer final : toolkit::CGuiTimerObject {
    CClockLabel *Owner = nullptr;
    void OnGuiTimer() override { Owner->Tick(); }
  };
  static VOID OnButtonEvent(toolkit::NodeDescriptor *descriptor, UINT32 *record, VOID *detail);
  BOOLEAN ReadClock(EFI_TIME *now) const;
  // The text widget shows a new text; the old one stays when none could be made.
  static void ShowText(toolkit::CTextWidget *widget, CHAR16 *text);
  void PlaceText(toolkit::CTextWidget *widget, INT32 x, INT32 width, INT32 height, INT32 y);

  TickTimer ticker_;
  CButton *button_ = nullptr;               // owned by its view, a child of the content view
  toolkit::CTextWidget *date_ = nullptr;    // owned by their views, children of the content view
  toolkit::CTextWidget *time_ = nullptr;
  toolkit::CTextWidget *weekday_ = nullptr;
  UINT32 timerId_ = toolkit::kNoTimer;
  UINT64 weekdayIndex_ = 0;
};

}  // namespace vexo::widgets
