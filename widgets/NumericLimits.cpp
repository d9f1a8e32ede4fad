/*
 * Turns a numeric field's value record into one common 64-bit form and does range and step
 * arithmetic on it. ReadNumericLimits comes first; its Signed flag then tells Less how to compare,
 * and the other three routines order values through Less without looking at the record again.
 * Values passed in must be extended to 64 bits in the same way as the limits.
 */
#include "widgets/NumericLimits.h"

#include "toolkit/nodes/ValueRecord.h"
#include "widgets/ValueKinds.h"

#include <type_traits>

namespace vexo::widgets {
namespace {

using namespace toolkit;

template <class Record>
void ReadRecord(const VOID *Raw, NumericLimits *Out) {
  const auto *record = static_cast<const Record *>(Raw);
  // Through INT64 for signed limits (sign-extended), UINT64 for unsigned ones.
  using Wide = std::conditional_t<std::is_signed_v<decltype(record->Minimum)>, INT64, UINT64>;
  // A signed 8-bit minimum of -5 becomes 0xFFFFFFFFFFFFFFFB, which Less turns back into -5.
  Out->Minimum = (UINT64)(Wide)record->Minimum;
  Out->Maximum = (UINT64)(Wide)record->Maximum;
  Out->Step = record->StepValue;
  Out->Base = record->Radix;
}

BOOLEAN Less(const NumericLimits &Limits, UINT64 A, UINT64 B) { return Limits.Signed ? (INT64)A < (INT64)B : A < B; }

}  // namespace

BOOLEAN ReadNumericLimits(const VOID *Record, UINT32 Kind, NumericLimits *Out) {
  const ValueKindRow *row = FindValueKind(Kind);
  if (Record == nullptr || row == nullptr || (row->Class != ValueClass::Unsigned && row->Class != ValueClass::Signed)) {
    return FALSE;
  }
  *Out = {};
  Out->Signed = row->Class == ValueClass::Signed;
  // The record's first 32 bits pick its layout, while the signedness came from Kind. Out is
  // already cleared here, so it holds nothing usable after FALSE.
  switch ((DisplayFormat) * static_cast<const UINT32 *>(Record)) {
    case DisplayFormat::Signed8: ReadRecord<Signed8Record>(Record, Out); break;
    case DisplayFormat::Signed16: ReadRecord<Signed16Record>(Record, Out); break;
    case DisplayFormat::Signed32: ReadRecord<Signed32Record>(Record, Out); break;
    case DisplayFormat::Signed64: ReadRecord<Signed64Record>(Record, Out); break;
    case DisplayFormat::Unsigned8: ReadRecord<Unsigned8Record>(Record, Out); break;
    case DisplayFormat::Unsigned16: ReadRecord<Unsigned16Record>(Record, Out); break;
    case DisplayFormat::Unsigned32: ReadRecord<Unsigned32Record>(Record, Out); break;
    case DisplayFormat::Unsigned64: ReadRecord<Unsigned64Record>(Record, Out); break;
    default: return FALSE;
  }
  return TRUE;
}

BOOLEAN IsInRange(const NumericLimits &Limits, UINT64 Value) {
  return !Less(Limits, Value, Limits.Minimum) && !Less(Limits, Limits.Maximum, Value);
}

UINT64 StepNumber(const NumericLimits &Limits, UINT64 Value, BOOLEAN Up) {
  if (Limits.Step == 0) return Value;
  // The distance to the end, in 64 bits of either signedness, decides without wrapping.
  if (Up) {
    if (Less(Limits, Limits.Maximum, Value)) return Value;
    // With maximum 255 and step 10, 250 stays 250, as only 5 are left; 245 becomes 255.
    return Limits.Maximum - Value >= Limits.Step ? Value + Limits.Step : Value;
  }
  if (Less(Limits, Value, Limits.Minimum)) return Value;
  return Value - Limits.Minimum >= Limits.Step ? Value - Limits.Step : Value;
}

UINT64 AlignToStep(const NumericLimits &Limits, UINT64 Value) {
  if (Limits.Step == 0 || Less(Limits, Value, Limits.Minimum)) return Value;
  // With minimum 5 and step 10, 27 becomes 27 - 22 % 10 = 25.
  return Value - (Value - Limits.Minimum) % Limits.Step;
}

}  // namespace vexo::widgets
