/*
 * Defines the service-table pointers and start-up state that the rest of the engine reads, and
 * puts them back to their load-time values. ModuleEntry calls ResetDriverState before anything
 * else, so the constructors and the driver entry that follow fill cleared globals.
 * ResetDriverState runs ResetEngineState for the engine's own part and then one reset for each
 * further subsystem, so new global state needs its reset called from one of these two.
 */
#include "engine/core/EngineGlobals.h"

#include "engine/cache/VariableCache.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/DisplayWidth.h"
#include "engine/core/SystemServices.h"
#include "engine/browser/FormBrowser2.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/PackageNotifications.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/TextPopupState.h"
#include "engine/forms/FormsState.h"
#include "engine/cache/DefaultStores.h"
#include "engine/cache/SettingsStore.h"
#include "engine/callbacks/CallbackContext.h"
#include "boot/events/BootEventState.h"
#include "boot/flow/BootFlowState.h"
#include "boot/options/BootOptionsState.h"
#include "boot/screen/BootScreenState.h"
#include "boot/security/SecurityState.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoState.h"
#include "pages/fans/FanRecords.h"
#include "toolkit/ToolkitState.h"
#include "update/UpdateState.h"

namespace vexo {

EFI_HANDLE gImageHandle = nullptr;
EFI_SYSTEM_TABLE *gST = nullptr;
EFI_BOOT_SERVICES *gBS = nullptr;
EFI_RUNTIME_SERVICES *gRT = nullptr;
StartupState gStartup;
UINT64 gPostState = 0;

VOID ResetEngineState() {
  gImageHandle = nullptr;
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
  // This also empties Library, which KeepTables fills only while its SystemTable is null; without
  // the reset a second entry would keep using the tables of the first.
  gStartup = {};
  gPostState = 0;
  ResetBoardBusState();
  ResetDisplayWidthState();
  ResetSystemServicesState();
  ResetHiiStringState();
  ResetVariableCacheState();
  ResetPackageNotificationState();
  ResetMergeState();
  ResetBrowserState();
  ResetTextEngineState();
}

VOID ResetDriverState() {
  // The readiness event belonged to the previous boot's platform: forget it, never close it.
  gSecurity.ReadyEvent = nullptr;
  ResetSecurityState();
  ResetEngineState();
  ResetFormsState();
  ResetDefaultStoresState();
  ResetSettingsState();
  ResetCallbackState();
  ResetBootFlowState();
  ResetBootOptionsState();
  ResetBootScreenState();
  ResetBootEventState();
  toolkit::ResetToolkitState();
  pages::ResetPagesState();
  pages::ResetBoardInfoState();
  pages::ResetFanState();
  ResetUpdateState();
}

}  // namespace vexo
