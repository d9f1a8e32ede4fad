#include "engine/core/EngineGlobals.h"

#include "engine/cache/VariableCache.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/DisplayWidth.h"
#include "engine/core/SystemServices.h"
#include "engine/pending/PackageNotifications.h"
#include "engine/pending/SetupData.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/TextPopupState.h"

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
  gStartup = {};
  gPostState = 0;
  ResetBoardBusState();
  ResetDisplayWidthState();
  ResetSystemServicesState();
  ResetHiiStringState();
  ResetSetupDataState();
  ResetVariableCacheState();
  ResetPackageNotificationState();
  ResetTextEngineState();
}

}  // namespace vexo
