// Setup entry: the graphical session, or a text-console stand-in when it cannot start there.
#include "boot/flow/BootFlow.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr const CHAR16 *kTextSetupTitle = u"Setup";
constexpr const CHAR16 *kTextSetupMessage =
    u"The graphical setup cannot start on this console.\r\nPress Enter to continue booting.";

}  // namespace

EFI_STATUS EnterSetupOrTextFallback() {
  const EFI_STATUS status = EnterGraphicalSetup();
  if (status != EFI_NOT_FOUND && status != EFI_UNSUPPORTED) return status;
  if (gPostConsole.ConsoleControl != nullptr) {
    gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenText);
  }
  ClearScreenAndConsole();
  UINT8 answer = 0;
  const EFI_STATUS shown = ShowTextMessage(kTextSetupTitle, kTextSetupMessage, 1, &answer);
  ClearScreenAndConsole();
  return shown;
}

}  // namespace vexo
