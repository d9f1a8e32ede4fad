// The working-copy entries of the variable cache that the password and drive code reads.
#pragma once

#include "engine/cache/VariableCache.h"

namespace vexo {

// The working copy of variable Index, or nullptr when the cache holds none for it.
VariableCacheEntry *WorkingCacheEntry(UINT32 Index);

}  // namespace vexo
