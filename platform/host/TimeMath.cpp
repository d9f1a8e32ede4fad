/*
 * Checks calendar fields and converts them to and from a count of seconds. Both conversions work
 * in 400-year eras of 146097 days and let years start in March, which puts the leap day at a
 * year's end. SecondsSince1900 checks nothing itself, so fields from outside need IsValidTime
 * first.
 */
#include "TimeMath.h"

namespace vexo::host {
namespace {

// Days from 1900-01-01 to the given civil date (proleptic Gregorian).
INT64 DaysFromCivil(INT64 y, UINT32 m, UINT32 d) {
  // January and February count to the year before. For 1900-01-01 y becomes 1899, giving era 4,
  // yoe 299, doy 306 and doe 109513; 584388 + 109513 - 719468 + 25567 is 0, the origin.
  y -= m <= 2;
  const INT64 era = (y >= 0 ? y : y - 399) / 400;
  const INT64 yoe = y - era * 400;
  const INT64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const INT64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  constexpr INT64 kDays1970To1900 = -25567;
  return era * 146097 + doe - 719468 - kDays1970To1900;
}

}  // namespace

bool IsLeapYear(UINT32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

UINT8 DaysInMonth(UINT32 year, UINT32 month) {
  static constexpr UINT8 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) {
    // Zero days makes IsValidTime's day test fail for a month out of range.
    return 0;
  }
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidTime(const EFI_TIME &t) {
  if (t.Year < 1900 || t.Year > 9999 || t.Month < 1 || t.Month > 12) return false;
  if (t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month)) return false;
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59 || t.Nanosecond > 999999999) return false;
  if (t.TimeZone != EFI_UNSPECIFIED_TIMEZONE && (t.TimeZone < -1440 || t.TimeZone > 1440)) return false;
  return (t.Daylight & ~(EFI_TIME_ADJUST_DAYLIGHT | EFI_TIME_IN_DAYLIGHT)) == 0;
}

// Takes the fields as they stand: time zone, daylight and nanoseconds do not enter the result.
INT64 SecondsSince1900(const EFI_TIME &t) {
  return DaysFromCivil(t.Year, t.Month, t.Day) * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

void TimeFromSeconds(INT64 seconds, EFI_TIME *t) {
  INT64 days = seconds / 86400;
  INT64 rest = seconds % 86400;
  // Division truncates toward zero, so times before 1900 need a step back: -1 becomes day -1 and
  // second 86399, which is 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970 (inverse of DaysFromCivil).
  INT64 z = days - 25567 + 719468;
  const INT64 era = (z >= 0 ? z : z - 146096) / 146097;
  const INT64 doe = z - era * 146097;
  const INT64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const INT64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const INT64 mp = (5 * doy + 2) / 153;
  const INT64 d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, and the next line
  // gives them back their calendar year.
  const INT64 m = mp < 10 ? mp + 3 : mp - 9;
  const INT64 y = yoe + era * 400 + (m <= 2);
  t->Year = (UINT16)y;
  t->Month = (UINT8)m;
  t->Day = (UINT8)d;
  t->Hour = (UINT8)(rest / 3600);
  t->Minute = (UINT8)(rest / 60 % 60);
  t->Second = (UINT8)(rest % 60);
}

}  // namespace vexo::host
