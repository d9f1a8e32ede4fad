#include "widgets/EditLimits.h"

#include "toolkit/nodes/ValueRecord.h"
#include "widgets/NumericLimits.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

namespace vexo::widgets {
namespace {

constexpr UINT32 kKindString = 105;
constexpr UINT32 kKindPassword = 114;

}  // namespace

VOID ReadEditLimits(const VOID *Record, UINT32 Kind, EditLimits *Limits) {
  Limits->MinimumLength = Limits->MaximumLength = 0;
  if (Record == nullptr) return;
  if (IsNumericKind(Kind)) {
    NumericLimits range;
    if (!ReadNumericLimits(Record, Kind, &range)) return;
    Limits->Base = range.Base;
    // A negative minimum asks no length: the minus key steps and never types a sign.
    if (!(range.Signed && (INT64)range.Minimum < 0)) {
      Limits->MinimumLength = CountValueDigits(&range.Minimum, sizeof(range.Minimum), range.Base, Kind);
    }
    Limits->MaximumLength = CountValueDigits(&range.Maximum, sizeof(range.Maximum), range.Base, Kind);
    // A negative maximum's digits, and a minimum longer than the maximum, still type.
    if (Limits->MinimumLength > Limits->MaximumLength) Limits->MaximumLength = Limits->MinimumLength;
  } else if (Kind == kKindString || Kind == kKindPassword) {
    const auto *text = static_cast<const toolkit::TextLimitsRecord *>(Record);
    if (text->Format != toolkit::Code(toolkit::DisplayFormat::TextLimits)) return;
    Limits->MinimumLength = text->MinimumLength;
    Limits->MaximumLength = text->MaximumLength;
  }
}

}  // namespace vexo::widgets
