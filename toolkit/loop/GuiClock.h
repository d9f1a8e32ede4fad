// GUI time: the time-stamp counter, calibrated once against a 1 ms Stall.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Counter ticks per second (measured on first use, then cached).
UINT64 TscTicksPerSecond();
// Milliseconds of a counter value; the remainder is shifted so that no product passes 64 bits.
UINT64 MillisecondsFromTsc(UINT64 Tsc);
// MillisecondsFromTsc of the counter now.
UINT64 GuiNowMilliseconds();

}  // namespace vexo::toolkit
