// Steps of StartSetupEngine that other engine modules provide (the merge of the HII
// database, the default stores, the default copies of the cache); placeholders until then.
#pragma once

#include "engine/cache/VariableCache.h"

namespace vexo {

EFI_STATUS MergeHiiDatabase();
EFI_STATUS LoadDefaults();
VariableCacheEntry *StandardDefaultCopy();
VOID RereadDefaultCopies(UINTN VariableIndex);

}  // namespace vexo
