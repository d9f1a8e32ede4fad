#include "engine/forms/IfrWalk.h"

namespace vexo {

const UINT8 *IfrSkipScope(const UINT8 *Op, const UINT8 *End, UINTN *Count) {
  if (Count != nullptr) *Count = 0;
  if (!IfrOpcodeFits(Op, End)) return nullptr;
  const UINT8 *pos = IfrNext(Op);
  if (!IfrOpScope(Op)) return pos;
  UINTN depth = 1;
  while (depth > 0) {
    if (!IfrOpcodeFits(pos, End)) return nullptr;
    if (IfrOpCode(pos) == EFI_IFR_END_OP) {
      --depth;
    } else {
      if (Count != nullptr) ++*Count;
      if (IfrOpScope(pos)) ++depth;
    }
    pos = IfrNext(pos);
  }
  return pos;
}

}  // namespace vexo
