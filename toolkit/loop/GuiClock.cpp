/*
 * Turns the time-stamp counter into GUI milliseconds, with a rate that the first call measures and
 * keeps in gToolkit for the later ones.
 */
#include "toolkit/loop/GuiClock.h"

#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "toolkit/ToolkitState.h"

namespace vexo::toolkit {
namespace {

constexpr UINTN kCalibrationMicroseconds = 1000;

INT32 HighestBit(UINT64 value) {
  INT32 bit = -1;
  while (value != 0) {
    value >>= 1;
    ++bit;
  }
  return bit;
}

}  // namespace

UINT64 TscTicksPerSecond() {
  if (gToolkit.TscTicksPerSecond != 0) return gToolkit.TscTicksPerSecond;
  const UINT64 start = ReadTsc();
  if (gBS != nullptr) gBS->Stall(kCalibrationMicroseconds);
  const UINT64 end = ReadTsc();
  gToolkit.TscTicksPerSecond = (end - start) * (1000000 / kCalibrationMicroseconds);
  return gToolkit.TscTicksPerSecond;
}

UINT64 MillisecondsFromTsc(UINT64 Tsc) {
  const UINT64 rate = TscTicksPerSecond();
  if (rate == 0) return 0;  // no counter: GUI time stands still
  const UINT64 whole = Tsc / rate, rest = Tsc % rate;
  // Dropping low bits keeps the rest below 2^34, so its product with 1000 fits in 64 bits; a
  // highest bit of 35 gives a shift of 2. The rate exceeds the rest, so it cannot shift to zero.
  INT32 shift = HighestBit(rest) - 33;
  if (shift < 0) shift = 0;
  return whole * 1000 + ((rest >> shift) * 1000) / (rate >> shift);
}

UINT64 GuiNowMilliseconds() {
  TscTicksPerSecond();  // a first calibration stalls: read the counter after it
  return MillisecondsFromTsc(ReadTsc());
}

}  // namespace vexo::toolkit
