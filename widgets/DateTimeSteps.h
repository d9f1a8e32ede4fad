// The date and time boxes' steppers: each field steps up or down inside its range and wraps at
// its ends. Leap years are Gregorian; when the month or the year changes, a day past the new
// month's length becomes its last day, so a set date always exists.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

inline constexpr UINT16 kFirstStepYear = 1990;
inline constexpr UINT16 kLastStepYear = 2100;

// Fields in the popup's order: day, month, year; hour, minute, second.
enum : UINTN { kFieldDay = 0, kFieldMonth = 1, kFieldYear = 2 };
enum : UINTN { kFieldHour = 0, kFieldMinute = 1, kFieldSecond = 2 };

BOOLEAN IsLeapYear(UINT32 Year);
// The month's last day (1-12; 31 for another month number).
UINT32 DaysInMonth(UINT32 Month, UINT32 Year);
// Values[0-2] as day, month, year.
VOID StepDateField(UINT32 Values[3], UINTN Field, BOOLEAN Up);
// Values[0-2] as hour, minute, second.
VOID StepTimeField(UINT32 Values[3], UINTN Field, BOOLEAN Up);

}  // namespace vexo::widgets
