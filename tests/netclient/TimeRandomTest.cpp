// GetTimeRandom32 over a clock the test sets: the hour enters inverted, the year shifted by 7,
// the nanoseconds last; a clock that fails to read counts as all zero.
#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "update/net/Udp4Session.h"

namespace vexo::test {
namespace {

EFI_TIME gClockTime;
EFI_STATUS gClockStatus;

EFI_STATUS EFIAPI ScriptedTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *) {
  if (EFI_ERROR(gClockStatus)) {
    Time->Hour = 0xEE;  // what a failing clock might leave behind
    return gClockStatus;
  }
  *Time = gClockTime;
  return EFI_SUCCESS;
}

TEST(TimeRandomTest, TheClockFoldsIntoThirtyTwoBits) {
  struct Case {
    const char *what;
    EFI_TIME time;
    EFI_STATUS status;
    UINT32 expected;
  };
  auto at = [](UINT16 year, UINT8 day, UINT8 hour, UINT8 minute, UINT8 second, UINT32 nanos) {
    EFI_TIME t{};
    t.Year = year, t.Month = 7, t.Day = day, t.Hour = hour, t.Minute = minute, t.Second = second;
    t.Nanosecond = nanos;
    return t;
  };
  const Case cases[] = {
      {"midnight of day 1, year 0", at(0, 1, 0, 0, 0, 0), EFI_SUCCESS, 0xFF010000},
      {"hour 23 inverted", at(0, 31, 23, 59, 58, 0), EFI_SUCCESS, (232u << 24) | (31u << 16) | (59u << 8) | 58u},
      {"the year shifted by 7", at(2026, 1, 0, 0, 0, 0), EFI_SUCCESS, 0xFF010000 ^ (2026u << 7)},
      {"nanoseconds last", at(2026, 1, 0, 0, 0, 123456789), EFI_SUCCESS, 0xFF010000 ^ (2026u << 7) ^ 123456789u},
      {"a failed read is a zeroed time", at(2026, 9, 9, 9, 9, 9), EFI_DEVICE_ERROR, 0xFF000000},
  };
  EFI_RUNTIME_SERVICES runtime{};
  runtime.GetTime = ScriptedTime;
  EFI_RUNTIME_SERVICES *saved = gRT;
  gRT = &runtime;
  for (const Case &c : cases) {
    gClockTime = c.time;
    gClockStatus = c.status;
    EXPECT_EQ(GetTimeRandom32(), c.expected) << c.what;
  }
  // Within one second: equal without nanoseconds, different with them.
  gClockStatus = EFI_SUCCESS;
  gClockTime = at(2026, 3, 4, 5, 6, 0);
  const UINT32 first = GetTimeRandom32();
  EXPECT_EQ(GetTimeRandom32(), first);
  gClockTime.Nanosecond = 500;
  EXPECT_NE(GetTimeRandom32(), first);
  gRT = saved;
}

}  // namespace
}  // namespace vexo::test
