/*
 * Binds the start sequence to the engine's functions; the initializers are positional, so their
 * order must follow the members of SetupEngineRoutines.
 */
#include "engine/cache/DefaultStores.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/merge/HiiMerge.h"

namespace vexo {

const SetupEngineRoutines kSetupEngineRoutines = {
    MergeHiiDatabase, CallFormCallbacks, LoadDefaults, StandardDefaultCopy, LoadVariableCache, RereadDefaultCopies,
};

EFI_STATUS StartSetupEngine() { return StartSetupEngineWith(kSetupEngineRoutines); }

}  // namespace vexo
