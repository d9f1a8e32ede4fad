#include "engine/pending/FormCallbacks.h"
#include "engine/forms/PendingSetupRoutines.h"
#include "engine/forms/SetupDataLoader.h"

namespace vexo {

const SetupEngineRoutines kSetupEngineRoutines = {
    MergeHiiDatabase, CallFormCallbacks, LoadDefaults, StandardDefaultCopy, LoadVariableCache, RereadDefaultCopies,
};

EFI_STATUS StartSetupEngine() { return StartSetupEngineWith(kSetupEngineRoutines); }

}  // namespace vexo
