// The update utility's buttons and keys: the update-method page's arm-then-act choices, the
// flash page's Esc and Exit, and leaving the utility.
#include <uefi/SimpleText.h>

#include "engine/core/EngineGlobals.h"
#include "update/browser/PageMessages.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/session/GraphicalSession.h"
#include "update/InternetUpdate.h"
#include "update/UpdateState.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {

// Turns button events and the Esc key into actions on the utility's pages. The two method buttons
// share gUpdate.Utility.Method: a first press arms a choice, a second press on the same button
// carries it out, and Next stands in for that second press. Esc and Exit both lead to
// ConfirmLeaveFlash, which goes back to the page saved by StartFlashUtility.
EFI_STATUS OnInternetButtonEvent(toolkit::NodeDescriptor *, VOID *) {
  OpenInternetUpdate();
  return EFI_SUCCESS;
}
EFI_STATUS OnFlashExitButtonEvent(toolkit::NodeDescriptor *, VOID *) { return OnFlashExitButton(); }
EFI_STATUS OnStorageMethodButtonEvent(toolkit::NodeDescriptor *, VOID *) { return OnStorageMethodButton(); }
EFI_STATUS OnInternetMethodButtonEvent(toolkit::NodeDescriptor *, VOID *) { return OnInternetMethodButton(); }
EFI_STATUS OnMethodNextButtonEvent(toolkit::NodeDescriptor *, VOID *) { return OnMethodNextButton(); }

// The status is EFI_SUCCESS for every key, so only Handled tells the caller that the key was
// consumed. It is left untouched for keys other than Esc.
EFI_STATUS OnFlashPageKey(UINT8 *Handled) {
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (manager == nullptr || manager->Key.ScanCode != SCAN_ESC) return EFI_SUCCESS;
  if (Handled != nullptr) *Handled = 1;
  ConfirmLeaveFlash();
  return EFI_SUCCESS;
}

EFI_STATUS OnFlashExitButton() {
  ConfirmLeaveFlash();
  return EFI_SUCCESS;
}

EFI_STATUS OnStorageMethodButton() {
  FlashUtilityState &utility = gUpdate.Utility;
  // From None or Internet, a press only moves the choice to Storage; the next press finds it
  // armed, clears it and opens the flash page.
  if (utility.Method != UpdateMethod::Storage) {
    utility.Method = UpdateMethod::Storage;
    return EFI_SUCCESS;
  }
  utility.Method = UpdateMethod::None;
  toolkit::LayoutNode *drives = FlashNode(kDriveListKey);
  // Without volumes BuildFlashPage has cut the drive list, so the page opens with no requested
  // focus.
  ShowFlashPage(utility.VolumesPresent && drives != nullptr && drives->Widget != nullptr ? kDriveListKey : 0);
  return EFI_SUCCESS;
}

EFI_STATUS OnInternetMethodButton() {
  FlashUtilityState &utility = gUpdate.Utility;
  // The network stack is checked only on the second press. If that check fails, the choice stays
  // armed and another press tries again.
  if (utility.Method == UpdateMethod::Internet && EnsureNetworkStackEnabled()) {
    utility.Method = UpdateMethod::None;
    OpenInternetUpdate();
    return EFI_SUCCESS;
  }
  utility.Method = UpdateMethod::Internet;
  return EFI_SUCCESS;
}

EFI_STATUS OnMethodNextButton() {
  switch (gUpdate.Utility.Method) {
    // The method is already armed here, so the handler takes its second-press branch and acts at
    // once.
    case UpdateMethod::Storage: return OnStorageMethodButton();
    case UpdateMethod::Internet: return OnInternetMethodButton();
    case UpdateMethod::None: return EFI_SUCCESS;
  }
  return EFI_SUCCESS;
}

VOID ConfirmLeaveFlash() {
  const BOOLEAN leave = AskYesNo(591, 563);
  toolkit::PageState &pages = toolkit::gToolkit.Pages;
  if (!leave) {
    toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
    return;
  }
  FlashUtilityState &utility = gUpdate.Utility;
  pages.CurrentPage = utility.SavedPage;
  pages.CurrentFocus = utility.SavedFocus;
  if (utility.SavedPage != nullptr) {
    toolkit::ShowPage(utility.SavedPage, utility.SavedFocus);
  } else if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) {
    // Opened at session start without the setup screens: there is nothing to go back to.
    manager->QuitFlag = TRUE;
  }
  // A recovery boot does not carry on after the utility is left: the machine is reset, and the
  // loop holds it there should the call return.
  if (toolkit::HobBootMode() == BOOT_IN_RECOVERY_MODE) {
    gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    for (;;) {
    }
  }
  utility.Method = UpdateMethod::None;
}

}  // namespace vexo::update
