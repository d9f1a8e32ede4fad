/*
 * Keeps a dialog's text under a string id that the caller stores, where an id of 0 means that no
 * string has been made yet.
 */
#include "pages/dialogs/TemporaryStrings.h"

#include "engine/core/EngineGlobals.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"

namespace vexo::pages {

BOOLEAN KeepTemporaryString(EFI_STRING_ID *Id, const CHAR16 *Text) {
  if (Id == nullptr || Text == nullptr) return FALSE;
  const auto own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  const EFI_STRING_ID id = *Id == 0 ? NewStringAllLanguages(own, Text) : SetStringEveryLanguage(own, *Id, Text);
  // Checked before the store, so after a failure the caller's id is unchanged and can be tried
  // again.
  if (id == 0 || id == kNoStringId) return FALSE;
  *Id = id;
  return TRUE;
}

}  // namespace vexo::pages
