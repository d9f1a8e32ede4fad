// The one road into setup and the boot menu: the text stand-in takes it now, the graphical
// session later. The setup-entry hooks run before anything of setup is shown or booted.
#include "boot/flow/SetupEntryPath.h"

#include <uefi/StatusCode.h>

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/options/BootOptionServices.h"
#include "engine/cache/DefaultStores.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/Events.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/merge/HiiMerge.h"

namespace vexo {
namespace {

constexpr EFI_GUID kSetupEntryGroup = {0x71202eee, 0x5f53, 0x40d9, {0xab, 0x3d, 0x9e, 0x0c, 0x26, 0xd9, 0x66, 0x57}};
constexpr EFI_STATUS_CODE_VALUE kSetupEntryProgressCode = 0x03050007;

}  // namespace

VOID PrepareGraphicalConsole() {
  BootFlowState &flow = gBootFlow;
  if (flow.SetupEntryPrepared) return;
  SignalProtocolNotify(&kSetupEntryGroup);
  flow.SetupEntryPrepared = TRUE;
  // The administrator password first: a prompt whose tries all fail does not come back.
  RunHook(HookId::HOOK_BEFORE_SETUP, CheckSetupPassword);
  const PostState state = CurrentPostState();
  if (state == PostState::Setup || state == PostState::TransientBox) SelectGopMode();
  SignalProtocolNotify(&kSetupEntryGroup);
  SendStatusCode(EFI_PROGRESS_CODE, kSetupEntryProgressCode);
}

EFI_STATUS PrepareSetupEngineForSession() {
  PrepareGraphicalConsole();
  EFI_STATUS status = MergeHiiDatabase();
  if (EFI_ERROR(status)) return status;
  gBootFlow.SetupEnginePrepared = TRUE;
  CallFormCallbacks(kBrowserActionFormOpen);
  status = LoadDefaults();
  if (!EFI_ERROR(status)) status = LoadVariableCache(gVariableCache.Standard);
  if (EFI_ERROR(status)) {
    FreeVariableSnapshot();
    return status;
  }
  CallFormCallbacks(kBrowserActionRetrieve);
  FreeVariableSnapshot();
  RunHook(HookId::HOOK_SETUP_DATA_READY, HideBootFlowPages);
  RunHook(HookId::HOOK_SETUP_ENTERED, EmptyMethod);
  UINT32 index = 0;
  if (FindResetFlagVariable(nullptr, &index) != nullptr) {
    const UINT16 cleared = 0;
    WriteCachedValue(index, 0, sizeof(cleared), &cleared);
  }
  return EFI_SUCCESS;
}

VOID EndSetupEngineSession() {
  if (!gBootFlow.SetupEnginePrepared) return;
  gBootFlow.SetupEnginePrepared = FALSE;
  ShutdownSetupEngine(EFI_SUCCESS);
}

}  // namespace vexo
