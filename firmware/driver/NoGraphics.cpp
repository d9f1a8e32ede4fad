// The graphical stack is host-only until its libraries are built for firmware: the firmware build
// has no toolkit or pages state to reset, no graphical page to close, and setup entry takes the
// text fallback.
#include "boot/events/SetupVariableAccess.h"
#include "boot/flow/BootFlowNeeds.h"
#include "engine/cache/PendingCacheNeeds.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoState.h"
#include "pages/fans/FanRecords.h"
#include "toolkit/ToolkitState.h"

namespace vexo {

EFI_STATUS RefreshCurrentEnginePage() { return EFI_NOT_FOUND; }
// No graphical confirmation to open: the text setup asks its own questions.
VOID AskResetWithoutSaving() {}
VOID AskSaveAndExit() {}
VOID AskExitWithoutSaving() {}

}  // namespace vexo

namespace vexo::toolkit {

VOID ResetToolkitState() {}

}  // namespace vexo::toolkit

namespace vexo::pages {

VOID ResetPagesState() {}
VOID ResetBoardInfoState() {}
VOID ResetFanState() {}

}  // namespace vexo::pages

namespace vexo {

// No graphical session: the caller's text stand-in shows setup on the console's own mode.
EFI_STATUS EnterGraphicalSetup() { return EFI_UNSUPPORTED; }
// The access protocol's graphical slots: no edit box or profile page to show.
UINT64 GetEditStepKeyFlags() { return 0; }
VOID ShowEditBoxForCaller(EFI_HII_HANDLE, EFI_STRING_ID, EFI_STRING_ID, CHAR16 *, UINTN) {}
EFI_STATUS LaunchUserProfile(VOID *) { return EFI_UNSUPPORTED; }
VOID SelectGopMode() {}

}  // namespace vexo
