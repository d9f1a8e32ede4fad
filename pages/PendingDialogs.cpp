// TODO(pages): the graphical popup list and progress box replace these; until
// they are built the post manager's own routines (the text popups) run, and the session's
// screen is drawn again over whatever they left.
#include <vector>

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

constexpr EFI_STRING_ID kUnnamedItemId = 1;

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

EFI_STATUS EFIAPI ShowPopupList(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                PopupItem *Items, UINT16 ItemCount, UINT16 *Selected) {
  if (Items == nullptr || Selected == nullptr || ItemCount == 0) return EFI_INVALID_PARAMETER;
  const auto own = PostManagerOwnRoutines().PostPopupMenu;
  // Items without a name (string id 1) are hidden; the caller's items stay as they were.
  std::vector<PopupItem> copies(Items, Items + ItemCount);
  for (PopupItem &item : copies) {
    if (item.StringId == kUnnamedItemId) item.State = static_cast<UINT8>(PopupItemState::Hidden);
  }
  ShowTextConsole();
  const EFI_STATUS status = own(HiiHandle, TitleId, HelpId, copies.data(), ItemCount, Selected);
  InvalidateWholeScreen();
  return status;
}

EFI_STATUS EFIAPI GraphicalProgressBox(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer,
                                       UINTN Percentage, VOID **Box, ExitKeyRecord *Key) {
  const auto own = PostManagerOwnRoutines().PostProgressBox;
  ShowTextConsole();
  const EFI_STATUS status = own(Operation, Title, Text, Footer, Percentage, Box, Key);
  InvalidateWholeScreen();
  return status;
}

}  // namespace vexo::pages
