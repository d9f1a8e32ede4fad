// The slope byte of a fan-curve segment as monitor chips take it: duty steps per degree with
// three fraction bits, saturated to 0-127 (a 7-bit register), 127 for a vertical segment.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

inline UINT8 FanCurveSlope(INT32 Dy, INT32 Dx) {
  constexpr INT32 kMax = 0x7F;
  if (Dx == 0) return kMax;
  const INT32 q = Dy * 1000 / Dx;
  const INT32 value = ((Dy / Dx) * 8) | ((q % 1000) / 125);
  if (value < 0) return 0;
  return value > kMax ? (UINT8)kMax : (UINT8)value;
}

}  // namespace vexo
