#include "engine/merge/DateHelpers.h"

namespace vexo {

// Zeller's rule with March as the first month, in integer arithmetic.
UINT8 DayOfWeek(const EFI_TIME &Date) {
  const INT64 month = Date.Month > 2 ? (INT64)Date.Month - 2 : (INT64)Date.Month + 10;
  const INT64 year = Date.Month <= 2 ? (INT64)Date.Year - 1 : (INT64)Date.Year;
  const INT64 c = year / 100;
  const INT64 r = year % 100;
  const INT64 sum = Date.Day + (13 * month - 1) / 5 + r + r / 4 + c / 4 + 5 * c;
  return (UINT8)(((sum % 7) + 7) % 7);
}

}  // namespace vexo
