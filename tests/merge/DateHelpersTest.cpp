#include <gtest/gtest.h>

#include "engine/merge/DateHelpers.h"

namespace vexo::test {
namespace {

struct DateRow {
  UINT16 year;
  UINT8 month, day;
  UINT8 expected;
};

TEST(DayOfWeek, KnownDates) {
  const DateRow rows[] = {
      {2024, 1, 1, 1},   // Monday
      {2000, 2, 29, 2},  // Tuesday, leap day of a century leap year
      {1900, 3, 1, 4},   // Thursday, after a century non-leap February
      {2023, 12, 31, 0}, // Sunday
      {1999, 12, 31, 5}, // Friday
      {2024, 3, 1, 5},   // Friday, the month after a leap February
      {2100, 2, 28, 0},  // Sunday
  };
  for (const DateRow &row : rows) {
    EFI_TIME date{};
    date.Year = row.year;
    date.Month = row.month;
    date.Day = row.day;
    EXPECT_EQ(DayOfWeek(date), row.expected) << row.year << "-" << +row.month << "-" << +row.day;
  }
}

}  // namespace
}  // namespace vexo::test
