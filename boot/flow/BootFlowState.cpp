#include "boot/flow/BootFlowState.h"

#include "boot/flow/PostManagerProtocol.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"

namespace vexo {

BootFlowState gBootFlow;
PostManagerState gPostManager;
PostConsoleState gPostConsole;

PostState CurrentPostState() { return static_cast<PostState>(gPostState); }

VOID SetPostState(PostState State) { gPostState = static_cast<UINT64>(State); }

ProgressBarRecord *PostProgressBar() { return static_cast<ProgressBarRecord *>(gForms.PostManagerRecord); }

VOID ResetBootFlowState() {
  gBootFlow = {};
  gPostManager = {};
  gPostConsole = {};
  // A session that ended in a reset left its routines in the table.
  gPostManagerProtocol = PostManagerOwnRoutines();
}

}  // namespace vexo
