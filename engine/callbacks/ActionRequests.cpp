/*
 * Carries out what a driver asked for through the action request of its Config Access callback;
 * CallConfigAccess passes it on once the callback has returned.
 */
#include "engine/cache/PendingCacheNeeds.h"
#include "engine/cache/SettingsStore.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"

namespace vexo {

EFI_STATUS HandleActionRequest(EFI_BROWSER_ACTION_REQUEST Request) {
  const UINT32 page = gSettings.CurrentPage;
  switch (Request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET: AskResetWithoutSaving(); break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT: AskSaveAndExit(); break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT: AskExitWithoutSaving(); break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
      SaveFormValues(page);
      RefreshCurrentEnginePage();
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
      // Raised for CallControlCallback, which tests it after the call and then leaves the
      // discarded question's value out of the cache.
      gFormDiscarded = 1;
      DiscardFormValues(page);
      RefreshCurrentEnginePage();
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY: SaveFormValues(page); break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
      gFormDiscarded = 1;
      DiscardFormValues(page);
      break;
    default: break;
  }
  // Runs for unknown requests too, and the result is success whatever the action did.
  gSettings.VisitedPages.clear();
  return EFI_SUCCESS;
}

}  // namespace vexo
