#include "engine/forms/PendingSetupRoutines.h"

namespace vexo {

// TODO(MergeHiiDatabase): the merge of the HII database is not built yet.
EFI_STATUS MergeHiiDatabase() { return EFI_UNSUPPORTED; }

// TODO(LoadDefaults): the default stores are not built yet.
EFI_STATUS LoadDefaults() { return EFI_UNSUPPORTED; }

// TODO(StandardDefaultCopy): the cache keeps no standard copy yet.
VariableCacheEntry *StandardDefaultCopy() { return nullptr; }

// TODO(RereadDefaultCopies): placeholder with no effect until the cache keeps default copies.
VOID RereadDefaultCopies(UINTN) {}

}  // namespace vexo
