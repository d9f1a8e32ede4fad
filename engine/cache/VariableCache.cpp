#include "engine/cache/VariableCache.h"

#include "engine/core/Memory.h"

namespace vexo {

VariableCacheState gVariableCache;

VOID ResetVariableCacheState() { gVariableCache = {}; }

// TODO(LoadVariableCache): the cache loader is not built yet; start-up ends here until it is.
EFI_STATUS LoadVariableCache(VariableCacheEntry *) { return EFI_UNSUPPORTED; }

VOID FreeWorkingCopy(UINTN VariableCount) {
  if (gVariableCache.Working == nullptr) return;
  for (UINTN i = 0; i < VariableCount; ++i) FreeAndClear(&gVariableCache.Working[i].Bytes);
  FreeAndClear(&gVariableCache.Working);
}

}  // namespace vexo
