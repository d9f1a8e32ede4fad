// The limits of a numeric field from its value record (formats 204-211): minimum, maximum and
// step as 64-bit values of the field's signedness, the display base, and the checks on them.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

struct NumericLimits {
  BOOLEAN Signed;  // kinds 110-113 compare signed
  UINT64 Minimum;  // sign- or zero-extended
  UINT64 Maximum;
  UINT64 Step;
  UINT8 Base;
};

// False for a record that is not a numeric one (or none).
BOOLEAN ReadNumericLimits(const VOID *Record, UINT32 Kind, NumericLimits *Out);
BOOLEAN IsInRange(const NumericLimits &Limits, UINT64 Value);
// The value one step up or down; unchanged when the step would leave the range or wrap.
UINT64 StepNumber(const NumericLimits &Limits, UINT64 Value, BOOLEAN Up);
// The value lowered onto minimum + k x step (a value in range).
UINT64 AlignToStep(const NumericLimits &Limits, UINT64 Value);

}  // namespace vexo::widgets
