// TODO(pages): the graphical progress box replaces this; until it is built the post manager's
// own routine (the text box) runs, and the session's screen is drawn again over what it left.
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostManagerProtocol.h"
#include "engine/text/TextMenu.h"
#include "pages/PageServices.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;

// The text routines draw on the text console: it is shown while they run, and the session's
// screen is drawn again after them.
VOID ShowTextConsole() {
  EFI_CONSOLE_CONTROL_PROTOCOL *control = gPostConsole.ConsoleControl;
  if (control != nullptr) control->SetMode(control, EfiConsoleControlScreenText);
}

VOID InvalidateWholeScreen() {
  EFI_CONSOLE_CONTROL_PROTOCOL *control = gPostConsole.ConsoleControl;
  if (control != nullptr) control->SetMode(control, EfiConsoleControlScreenGraphics);
  toolkit::CRepaintManager *repaint = toolkit::GetRepaintManager();
  toolkit::CRootWidget *root = gToolkit.Root;
  if (repaint == nullptr || root == nullptr || root->GetScreenView() == nullptr) return;
  toolkit::InvalidateViewRect(repaint, root->GetScreenView());
}

}  // namespace

EFI_STATUS EFIAPI GraphicalProgressBox(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer,
                                       UINTN Percentage, VOID **Box, ExitKeyRecord *Key) {
  const auto own = PostManagerOwnRoutines().PostProgressBox;
  ShowTextConsole();
  const EFI_STATUS status = own(Operation, Title, Text, Footer, Percentage, Box, Key);
  InvalidateWholeScreen();
  return status;
}

}  // namespace vexo::pages
