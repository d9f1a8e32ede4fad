// The order a manual fan curve's temperatures keep, for the setup's fan records and the board's
// own programming alike.
#pragma once

#include <uefi/BaseTypes.h>

#include <algorithm>

namespace vexo {

// Orders a manual curve's five temperatures in place: x[0] is the base, each point at least 5
// degrees above the base for its place, none above Top, and each inner point at least 5
// degrees below the next (all unsigned).
inline VOID ClampFanPoints(UINT32 *X, UINT32 Top, UINT32 Base) {
  X[0] = Base;
  for (UINT32 i = 1; i < 5; ++i) X[i] = std::max(X[i], Base + 5 * (i - 1));
  X[4] = std::min(X[4], Top);
  X[3] = std::min(X[3], X[4]);
  X[2] = std::min(X[2], X[3] - 5);
  X[1] = std::min(X[1], X[2] - 5);
}

}  // namespace vexo
