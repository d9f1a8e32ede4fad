// The engine's Form Browser 2: other drivers show their forms through the engine's setup
// session (SendForm) and read or change its uncommitted varstore copies from inside their
// callbacks (BrowserCallback).
#pragma once

#include <uefi/FormBrowser2.h>
#include <uefi/Hii.h>

namespace vexo {

struct BrowserState {
  BOOLEAN SetupRunning = FALSE;  // a setup session (or the boot flow's setup) is running
  // BrowserCallback reads the engine's in-callback flags and current callback context
  // (engine/callbacks/CallbackContext.h); it keeps none of its own.
  // The graphical session SendForm runs; EnterGraphicalSetup unless replaced.
  EFI_STATUS (*Session)() = nullptr;
};
extern BrowserState gBrowser;
VOID ResetBrowserState();

inline constexpr UINTN kLegacyDevOrderVariableIndex = 8;

EFI_STATUS EFIAPI SendForm(CONST EFI_FORM_BROWSER2_PROTOCOL *This, EFI_HII_HANDLE *Handles, UINTN HandleCount,
                           EFI_GUID *FormSetGuid, EFI_FORM_ID FormId, CONST EFI_SCREEN_DESCRIPTOR *ScreenDimensions,
                           EFI_BROWSER_ACTION_REQUEST *ActionRequest);
EFI_STATUS EFIAPI BrowserCallback(CONST EFI_FORM_BROWSER2_PROTOCOL *This, UINTN *ResultsDataSize,
                                  EFI_STRING ResultsData, BOOLEAN RetrieveData, CONST EFI_GUID *VariableGuid,
                                  CONST CHAR16 *VariableName);

// Removes the Form Browser 2 found first on another handle; failures end it quietly.
VOID RemoveOtherFormBrowser();
VOID *FormBrowser2Interface();

}  // namespace vexo
