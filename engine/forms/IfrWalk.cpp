/*
 * Counts opcodes with a visitor that never stops the walk, so nullptr can only mean a malformed or
 * truncated scope.
 */
#include "engine/forms/IfrWalk.h"

namespace vexo {

const UINT8 *IfrSkipScope(const UINT8 *Op, const UINT8 *End, UINTN *Count) {
  UINTN count = 0;
  const UINT8 *after = IfrWalkScope(Op, End, [&](const UINT8 *, UINTN) {
    ++count;
    return false;
  });
  if (Count != nullptr) *Count = after != nullptr ? count : 0;
  return after;
}

}  // namespace vexo
