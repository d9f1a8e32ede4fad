// The keyboard as ShowPage switches pages: the dialog pages (message box, password dialog,
// popup list, start page) hide it and the next other page shows it again; over any other page
// a shown keyboard is put back in front.
#include "toolkit/ToolkitState.h"
#include "toolkit/keyboard/KeyboardBridge.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {
namespace {

BOOLEAN IsDialogPage(const LayoutNode *root) {
  const SessionState &session = gToolkit.Session;
  for (ResidentPage page : {ResidentPage::MessageBox, ResidentPage::Password, ResidentPage::PopupList, ResidentPage::Start}) {
    if (root != nullptr && session.ResidentPages[static_cast<UINTN>(page)] == root) return TRUE;
  }
  return FALSE;
}

}  // namespace

VOID UpdateKeyboardForPage(LayoutNode *Root) {
  KeyboardBridgeState &bridge = gToolkit.Keyboard;
  BOOLEAN &hiddenForDialog = gToolkit.Pages.KeyboardFlag;
  const BOOLEAN dialog = IsDialogPage(Root);
  if (hiddenForDialog) {
    if (!dialog) {
      ToggleOnScreenKeyboard();
      hiddenForDialog = FALSE;
    }
    return;
  }
  if (bridge.Keyboard == nullptr || !bridge.Keyboard->Shown) return;
  if (dialog) {
    ToggleOnScreenKeyboard();
    hiddenForDialog = TRUE;
  } else if (bridge.OverlayView != nullptr) {
    // The page's view came to the front: the keyboard goes above it again.
    bridge.OverlayView->BringToFront();
  }
}

}  // namespace vexo::toolkit
