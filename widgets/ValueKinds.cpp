#include "widgets/ValueKinds.h"

namespace vexo::widgets {
namespace {

constexpr ValueKindRow kValueKinds[] = {
    {101, ValueClass::Unsigned, 1},  {102, ValueClass::Unsigned, 2}, {103, ValueClass::Unsigned, 4},
    {104, ValueClass::Unsigned, 8},  {110, ValueClass::Signed, 1},   {111, ValueClass::Signed, 2},
    {112, ValueClass::Signed, 4},    {113, ValueClass::Signed, 8},
    {105, ValueClass::Text, 0},      // string
    {106, ValueClass::Text, 0},      // a one-of question's option text
    {114, ValueClass::Text, 0},      // password text
    {115, ValueClass::Text, 0},
    {107, ValueClass::Boolean, 1},
    {108, ValueClass::Date, 4},      // EFI_TIME year (16 bits), month, day
    {109, ValueClass::Time, 7},      // EFI_TIME hour, minute, second at 4, 5, 6
    {116, ValueClass::ShortTime, 6}, // hour and minute
};
static_assert(sizeof(kValueKinds) / sizeof(kValueKinds[0]) == 16);

}  // namespace

const ValueKindRow *FindValueKind(UINT32 Kind) {
  for (const ValueKindRow &row : kValueKinds) {
    if (row.Kind == Kind) return &row;
  }
  return nullptr;
}

}  // namespace vexo::widgets
