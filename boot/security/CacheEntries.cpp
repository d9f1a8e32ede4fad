/*
 * Looks up one variable in the cache's working copy, giving nullptr without a cache, past its end
 * or for an entry without bytes.
 */
#include "boot/security/CacheEntries.h"

namespace vexo {

VariableCacheEntry *WorkingCacheEntry(UINT32 Index) {
  if (gVariableCache.Working == nullptr || Index >= gVariableCache.WorkingCount) return nullptr;
  VariableCacheEntry *entry = &gVariableCache.Working[Index];
  return entry->Bytes != nullptr ? entry : nullptr;
}

}  // namespace vexo
