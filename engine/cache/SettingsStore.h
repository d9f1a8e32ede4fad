// Loading, saving and discarding of settings.
#pragma once

#include "engine/cache/VariableCache.h"

namespace vexo {

// Copies a value set (standard or manufacturing defaults) into the working copy.
VOID LoadValueSet(VariableCacheEntry *ValueSet, const CHAR16 *Text);

}  // namespace vexo
