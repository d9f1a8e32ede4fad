/*
 * Checks the clock calls of the runtime services: which dates and fields SetTime accepts, how the
 * time runs on from a set value, and how a wakeup time is stored, read back and switched off.
 * Elapsed time comes from Stall.
 */
#include "PlatformFixture.h"

namespace vexo::test {
namespace {

class RtcTest : public PlatformFixture {};

// Fields not passed in stay zero, which is valid for Nanosecond and Daylight. A case can therefore
// fail only for the field it means to test.
EFI_TIME Time(UINT16 year, UINT8 month, UINT8 day, UINT8 hour = 0, UINT8 minute = 0, UINT8 second = 0) {
  EFI_TIME t{};
  t.Year = year;
  t.Month = month;
  t.Day = day;
  t.Hour = hour;
  t.Minute = minute;
  t.Second = second;
  t.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  return t;
}

TEST_F(RtcTest, SetTimeValidatesEveryField) {
  struct Case {
    const char *what;
    EFI_TIME time;
    EFI_STATUS status;
  };
  // Takes the time by value, so changing one field leaves good untouched for the other rows.
  auto with = [](EFI_TIME t, auto change) {
    change(t);
    return t;
  };
  const EFI_TIME good = Time(2024, 2, 29, 23, 59, 59);
  // Rows sit on both sides of a limit where they can. 1900 is divisible by 100 but not by 400, so
  // it has no February 29, while 2000 has one. Daylight has two known bits: 3 sets both, 4 is
  // outside them.
  Case cases[] = {
      {"leap day", good, EFI_SUCCESS},
      {"first year", Time(1900, 1, 1), EFI_SUCCESS},
      {"last year", Time(9999, 12, 31), EFI_SUCCESS},
      {"year 1899", Time(1899, 12, 31), EFI_INVALID_PARAMETER},
      {"year 10000", Time(10000, 1, 1), EFI_INVALID_PARAMETER},
      {"month 13", Time(2024, 13, 1), EFI_INVALID_PARAMETER},
      {"day 0", Time(2024, 1, 0), EFI_INVALID_PARAMETER},
      {"Feb 29 of 2023", Time(2023, 2, 29), EFI_INVALID_PARAMETER},
      {"Feb 29 of 1900", Time(1900, 2, 29), EFI_INVALID_PARAMETER},
      {"Feb 29 of 2000", Time(2000, 2, 29), EFI_SUCCESS},
      {"April 31", Time(2024, 4, 31), EFI_INVALID_PARAMETER},
      {"hour 24", Time(2024, 1, 1, 24), EFI_INVALID_PARAMETER},
      {"minute 60", Time(2024, 1, 1, 0, 60), EFI_INVALID_PARAMETER},
      {"second 60", Time(2024, 1, 1, 0, 0, 60), EFI_INVALID_PARAMETER},
      {"nanosecond 1e9", with(good, [](EFI_TIME &t) { t.Nanosecond = 1000000000; }), EFI_INVALID_PARAMETER},
      {"zone -1440", with(good, [](EFI_TIME &t) { t.TimeZone = -1440; }), EFI_SUCCESS},
      {"zone 1441", with(good, [](EFI_TIME &t) { t.TimeZone = 1441; }), EFI_INVALID_PARAMETER},
      {"daylight bits", with(good, [](EFI_TIME &t) { t.Daylight = 3; }), EFI_SUCCESS},
      {"unknown daylight bit", with(good, [](EFI_TIME &t) { t.Daylight = 4; }), EFI_INVALID_PARAMETER},
  };
  for (auto &c : cases) {
    EXPECT_EQ(rt()->SetTime(&c.time), c.status) << c.what;
  }
  EXPECT_EQ(rt()->SetTime(nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(RtcTest, TimeRunsOnFromTheSetValue) {
  // Two seconds before the new year: adding 3.5 s gives 00:00:01.5 on 1 January 2025, so every
  // field from second to year has to carry. The half second does not show in Second.
  EFI_TIME set = Time(2024, 12, 31, 23, 59, 58);
  // The zone is kept and returned as given; it does not shift the other fields.
  set.TimeZone = 60;
  ASSERT_EQ(rt()->SetTime(&set), EFI_SUCCESS);
  ASSERT_EQ(bs()->Stall(3'500'000), EFI_SUCCESS);
  EFI_TIME now{};
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Year, 2025);
  EXPECT_EQ(now.Month, 1);
  EXPECT_EQ(now.Day, 1);
  EXPECT_EQ(now.Second, 1);
  EXPECT_EQ(now.TimeZone, 60);
  EXPECT_EQ(rt()->GetTime(nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(RtcTest, WakeupTimeIsStoredAndValidated) {
  EFI_TIME bad = Time(2024, 2, 30);
  EXPECT_EQ(rt()->SetWakeupTime(TRUE, &bad), EFI_INVALID_PARAMETER);
  // Enabling needs a time to store, while switching off further down accepts null.
  EXPECT_EQ(rt()->SetWakeupTime(TRUE, nullptr), EFI_INVALID_PARAMETER);
  EFI_TIME wake = Time(2026, 6, 1, 7, 30);
  ASSERT_EQ(rt()->SetWakeupTime(TRUE, &wake), EFI_SUCCESS);
  // Both start as the opposite of what is expected, so the checks pass only if GetWakeupTime
  // writes them.
  BOOLEAN enabled = FALSE, pending = TRUE;
  EFI_TIME read{};
  ASSERT_EQ(rt()->GetWakeupTime(&enabled, &pending, &read), EFI_SUCCESS);
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(pending);
  EXPECT_EQ(read.Hour, 7);
  EXPECT_EQ(read.Minute, 30);
  ASSERT_EQ(rt()->SetWakeupTime(FALSE, nullptr), EFI_SUCCESS);
  ASSERT_EQ(rt()->GetWakeupTime(&enabled, &pending, &read), EFI_SUCCESS);
  EXPECT_FALSE(enabled);
}

}  // namespace
}  // namespace vexo::test
