// The clock label on a host clock the test sets: hours and minutes only, the tick after
// midnight changing date and weekday together, the weekdays of two known dates, and only the
// button's activation (not its focus) sending event 9.
#include <gtest/gtest.h>

#include "WidgetWorld.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/loop/GuiClock.h"
#include "widgets/ClockLabel.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// Sets the host clock through the runtime services, builds a clock label on it and reads back the
// label's texts. Tick advances time and then runs a GUI pass, so the label's timer can come due
// and refresh them. SetClock has to come before MakeClock, because the time text follows the set
// clock before any tick has run. Events go through the recording callback into a list, which the
// last test compares with what it did to the button.
class ClockLabels : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the check here is what
    // stops this one.
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
  }
  void SetClock(UINT16 year, UINT8 month, UINT8 day, UINT8 hour, UINT8 minute, UINT8 second) {
    EFI_TIME time = {};
    time.Year = year, time.Month = month, time.Day = day;
    time.Hour = hour, time.Minute = minute, time.Second = second;
    time.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
    ASSERT_EQ(rt()->SetTime(&time), EFI_SUCCESS);
  }
  // The local reference ends with this function, so the returned raw pointer relies on the view
  // tree to keep the label alive and must not be used after RemoveChild.
  CClockLabel *MakeClock() {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(1015, ContentView());
    EXPECT_TRUE(made);
    auto *clock = static_cast<CClockLabel *>(made.Get());
    clock->SetEngineHandle(&descriptor_);
    clock->SetCallback(RecordEvent);
    clock->ApplyProperties(Props({P(301, 800), P(302, 10), P(303, 180), P(304, 48)}));
    clock->SetState(kItemNormal);
    return clock;
  }
  void Tick(UINT64 ms = 100) {
    Advance(ms);
    Pass();
  }
};

TEST_F(ClockLabels, HoursAndMinutesAndTheDayChangingAtMidnight) {
  SetClock(2024, 2, 28, 23, 59, 30);
  CClockLabel *clock = MakeClock();
  EXPECT_NE(clock->GetTimerId(), kNoTimer);
  EXPECT_EQ(Utf16ToUtf8(clock->GetDateText()), "20130101");  // until the first tick
  EXPECT_EQ(Utf16ToUtf8(clock->GetTimeText()), "23:59");
  Tick();
  EXPECT_EQ(Utf16ToUtf8(clock->GetDateText()), "02/28/2024");
  EXPECT_EQ(Utf16ToUtf8(clock->GetWeekdayText()), "Wednesday");
  // 23:59:30 plus the first 100 ms and these 31 s is just past 00:00:01, and 2024 is a leap year,
  // so the next day is February 29.
  Tick(31000);
  EXPECT_EQ(Utf16ToUtf8(clock->GetTimeText()), "00:00");
  EXPECT_EQ(Utf16ToUtf8(clock->GetDateText()), "02/29/2024");
  EXPECT_EQ(Utf16ToUtf8(clock->GetWeekdayText()), "Thursday");
}

TEST_F(ClockLabels, KnownWeekdays) {
  struct Case {
    UINT16 year;
    UINT8 month, day;
    const char *weekday;
  };
  // 2000 is a leap year and 2100 is not: with a February 29 in 2100, March 1 would fall on a
  // Tuesday.
  const Case cases[] = {{2000, 1, 1, "Saturday"}, {2024, 2, 29, "Thursday"}, {2100, 3, 1, "Monday"}};
  for (const Case &c : cases) {
    SetClock(c.year, c.month, c.day, 12, 0, 0);
    CClockLabel *clock = MakeClock();
    Tick();
    EXPECT_EQ(Utf16ToUtf8(clock->GetWeekdayText()), c.weekday) << c.year;
    ContentView()->RemoveChild(clock->GetView());
  }
}

TEST_F(ClockLabels, OnlyActivationSendsEvent9AndADisabledClockStillTicks) {
  SetClock(2026, 3, 7, 9, 5, 0);
  CClockLabel *clock = MakeClock();
  CView *button = clock->GetButton()->GetView();
  button->OnFocusGained();
  button->OnFocusLost();
  button->OnPointerEnter(2, 2, 0, button);
  EXPECT_TRUE(events().empty());
  button->OnClick(2, 2, 0, button);
  EXPECT_EQ(EventCodes(), (std::vector<UINT32>{kEventActivate}));
  // Enter on the label's own view counts as an activation like the click, which makes two events.
  EXPECT_TRUE(clock->GetView()->OnKey((UINT32)EngineAction::Enter));
  EXPECT_EQ(events().size(), 2u);

  clock->SetState(kItemDisabled);
  events().clear();
  clock->GetView()->OnClick(5, 5, 0, clock->GetView());
  EXPECT_TRUE(events().empty());
  // A full minute from 09:05:00 must show as 09:06 although the label no longer answers clicks.
  Tick(60000);
  EXPECT_EQ(Utf16ToUtf8(clock->GetTimeText()), "09:06");
}

}  // namespace
