/*
 * Steps one date or time field within its range, with the wrapping in one helper and the day's
 * limit taken from the current month and year.
 */
#include "widgets/DateTimeSteps.h"

namespace vexo::widgets {
namespace {

// One step inside [first, last], wrapping at both ends.
UINT32 Wrap(UINT32 value, UINT32 first, UINT32 last, BOOLEAN up) {
  // A value outside the range lands on an end: within 1 to 12, up takes both 12 and 0 to 1, and
  // down takes 1 and 15 to 12.
  if (up) return value >= last || value < first ? first : value + 1;
  return value <= first || value > last ? last : value - 1;
}

}  // namespace

BOOLEAN IsLeapYear(UINT32 Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

UINT32 DaysInMonth(UINT32 Month, UINT32 Year) {
  switch (Month) {
    case 2: return IsLeapYear(Year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

VOID StepDateField(UINT32 Values[3], UINTN Field, BOOLEAN Up) {
  UINT32 &day = Values[kFieldDay], &month = Values[kFieldMonth], &year = Values[kFieldYear];
  switch (Field) {
    case kFieldDay: day = Wrap(day, 1, DaysInMonth(month, year), Up); return;
    case kFieldMonth: month = Wrap(month, 1, 12, Up); break;
    case kFieldYear: year = Wrap(year, kFirstStepYear, kLastStepYear, Up); break;
    default: return;
  }
  // Stepping 29 February 2024 up one year gives 28 February 2025.
  const UINT32 last = DaysInMonth(month, year);
  if (day > last) day = last;
}

VOID StepTimeField(UINT32 Values[3], UINTN Field, BOOLEAN Up) {
  if (Field > kFieldSecond) return;
  Values[Field] = Wrap(Values[Field], 0, Field == kFieldHour ? 23 : 59, Up);
}

}  // namespace vexo::widgets
