#include "engine/cache/PendingCacheNeeds.h"

namespace vexo {

// TODO(AskResetWithoutSaving): the graphical dialogs are not built yet.
VOID AskResetWithoutSaving() {}

// TODO(AskSaveAndExit): the graphical dialogs are not built yet.
VOID AskSaveAndExit() {}

// TODO(AskExitWithoutSaving): the graphical dialogs are not built yet.
VOID AskExitWithoutSaving() {}

}  // namespace vexo
