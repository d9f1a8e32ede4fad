// Calendar arithmetic for the RTC: validation of EFI_TIME as SetTime requires it, and
// conversion between EFI_TIME and seconds since 1900-01-01 00:00:00.
#pragma once

#include <uefi/Time.h>

namespace vexo::host {

bool IsLeapYear(UINT32 year);
UINT8 DaysInMonth(UINT32 year, UINT32 month);
// Year 1900-9999, month, day (leap years), hour, minute, second, nanosecond < 1e9, time zone
// -1440..1440 or unspecified, and only the two daylight bits.
bool IsValidTime(const EFI_TIME &time);
INT64 SecondsSince1900(const EFI_TIME &time);
// Fills the calendar fields from seconds since 1900 (Nanosecond, TimeZone, Daylight untouched).
void TimeFromSeconds(INT64 seconds, EFI_TIME *time);

}  // namespace vexo::host
