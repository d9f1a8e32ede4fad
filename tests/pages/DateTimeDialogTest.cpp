// The date and time dialog in a session on the demo board, opened as the frame's clock opens it
// and driven with real keys: it follows the clock until a field is edited, a typed field is
// stored by the dialog's rules, and Save writes a real date through the host clock.
#include <uefi/SimpleText.h>

#include "DialogSession.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/datetime/DateTimeDialog.h"
#include "pages/datetime/DateTimeLayout.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class DateTimeDialog : public DialogSession {
 protected:
  void SetClock(UINT16 year, UINT8 month, UINT8 day) {
    EFI_TIME t{};
    t.Year = year, t.Month = month, t.Day = day, t.Hour = 14, t.Minute = 5, t.Second = 9;
    ASSERT_EQ(rt()->SetTime(&t), EFI_SUCCESS);
  }
  EFI_TIME Clock() {
    EFI_TIME t{};
    EXPECT_EQ(rt()->GetTime(&t, nullptr), EFI_SUCCESS);
    return t;
  }
  // Keys, one a pass: Right or Left from the focused field (the fields take the focus in
  // the order month, day, year, hour, minute, second), the old digits erased, the number
  // typed and Enter.
  Steps TypeInto(int *focused, int field, std::u16string number) {
    Steps steps;
    const int target = field;
    for (int i = *focused; i < target; ++i) steps.push_back([this] { Key(SCAN_RIGHT); });
    for (int i = target; i < *focused; ++i) steps.push_back([this] { Key(SCAN_LEFT); });
    *focused = target;
    for (int i = 0; i < 4; ++i) steps.push_back([this] { Key(0, CHAR_BACKSPACE); });
    for (char16_t digit : number) steps.push_back([this, digit] { Key(0, digit); });
    steps.push_back([this] { Key(0, CHAR_CARRIAGE_RETURN); });
    steps.push_back([] {});
    return steps;
  }
};

// By the order in which the fields take the focus.
enum Field { Month, Day, Year, Hour, Minute, Second };

// Typed numbers are stored by the dialog's rules; Save lowers a day the year left beyond its
// month, writes the clock and leaves the dialog.
struct TypedCase {
  const char *name;
  UINT16 year;
  UINT8 month, day;
  std::vector<std::pair<Field, std::u16string>> typed;
  UINT16 savedYear;
  UINT8 savedMonth, savedDay, savedHour, savedMinute;
};

class TypedFields : public DateTimeDialog, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedFields, AreClampedAndSaveWritesARealDate) {
  const TypedCase &c = GetParam();
  SetClock(c.year, c.month, c.day);
  bool shown = false, stoppedFollowing = false, left = false;
  Steps steps = {[&] {
    PassUntilIdle();
    OpenDateTimeDialog();
  }};
  steps.push_back([&] { shown = Shows("System Date & Time setting") && DateTimeRoot() == gToolkit.Pages.ShownRoot; });
  int focused = Month;
  for (const auto &[field, number] : c.typed) {
    const Steps typing = TypeInto(&focused, field, number);
    steps.insert(steps.end(), typing.begin(), typing.end());
  }
  // A tick after the edit leaves the typed values alone.
  steps.push_back([&] { Advance(1500); });
  steps.push_back([&] {
    stoppedFollowing = !gPages.DateTime.Live;
    Click(493 + 65, 512 + 10 + 17);  // Save
  });
  steps = Join({steps, Idle(3), {[&] { left = gToolkit.Pages.ShownRoot != DateTimeRoot(); }}});
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(shown) << Dump();
  EXPECT_TRUE(stoppedFollowing);
  EXPECT_TRUE(left);
  const EFI_TIME t = Clock();
  EXPECT_EQ(t.Year, c.savedYear);
  EXPECT_EQ(t.Month, c.savedMonth);
  EXPECT_EQ(t.Day, c.savedDay);
  EXPECT_EQ(t.Hour, c.savedHour);
  EXPECT_EQ(t.Minute, c.savedMinute);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, TypedFields,
    ::testing::Values(
        TypedCase{"LeapDayIn2000", 2000, 2, 1, {{Day, u"29"}}, 2000, 2, 29, 14, 5},
        TypedCase{"NoLeapDayIn2097", 2097, 2, 1, {{Day, u"29"}}, 2097, 2, 28, 14, 5},
        TypedCase{"Year2100Becomes2097", 2020, 3, 1, {{Year, u"2100"}}, 2097, 3, 1, 14, 5},
        TypedCase{"Year1900Becomes1998", 2020, 3, 1, {{Year, u"1900"}}, 1998, 3, 1, 14, 5},
        TypedCase{"Hour24AndMinute60Become0", 2020, 3, 1, {{Hour, u"24"}, {Minute, u"60"}}, 2020, 3, 1, 0, 0},
        TypedCase{"Day0Becomes1AndMonth13Becomes12", 2020, 3, 5, {{Day, u"0"}, {Month, u"13"}}, 2020, 12, 1, 14, 5},
        // The year keeps 29 February while editing; the clock gets the 28th.
        TypedCase{"SaveLowersTheDayTheYearKept", 2000, 2, 29, {{Year, u"2001"}}, 2001, 2, 28, 14, 5}),
    [](const ::testing::TestParamInfo<TypedCase> &p) { return p.param.name; });

// While nothing is edited the fields follow the clock; Cancel leaves without setting it.
TEST_F(DateTimeDialog, FollowsTheClockAndCancelKeepsIt) {
  SetClock(2024, 6, 1);
  UINT16 before = 0, after = 0;
  BOOLEAN dialogShown = TRUE, frameShown = FALSE;
  const Steps steps = {
      [&] {
        PassUntilIdle();
        OpenDateTimeDialog();
      },
      [&] {
        before = gToolkit.Pages.EditedTime.Minute;
        EFI_TIME later = Clock();
        later.Minute = 33;
        ASSERT_EQ(rt()->SetTime(&later), EFI_SUCCESS);
        Advance(1500);
      },
      [] {},
      [&] {
        after = gToolkit.Pages.EditedTime.Minute;
        // Cancel, focused and pressed with Enter.
        LayoutNode *cancel = toolkit::FindNodeById(DateTimeRoot(), kDateTimeCancelKey);
        if (cancel != nullptr && cancel->Widget != nullptr)
          toolkit::FocusViewInListeners(toolkit::GetGuiManager(), cancel->Widget->GetView());
        Key(0, u'\r');
      },
      [] {},
      [&] {
        dialogShown = gToolkit.Pages.ShownRoot == DateTimeRoot();
        frameShown = gToolkit.Pages.ShownRoot != nullptr && gToolkit.Pages.ShownRoot == AdvancedFrameRoot();
      },
  };
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(before, 5);
  EXPECT_EQ(after, 33) << Dump();
  EXPECT_FALSE(dialogShown);
  EXPECT_TRUE(frameShown);  // the page under the dialog again
  EXPECT_EQ(Clock().Minute, 33);
}

}  // namespace
