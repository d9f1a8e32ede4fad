// TODO(pages): the graphical message box defines this; until it is built the message goes
// through the text engine's modal message box, so it is never answered silently.
#include "pages/dialogs/MessageBox.h"

#include "engine/text/PostTextPopups.h"
#include "engine/text/TextMessageBox.h"

namespace vexo::pages {

EFI_STATUS RunMessageBox(EFI_STRING_ID TitleId, EFI_STRING_ID TextId, UINT8 Style, UINT8 *Answer) {
  const MessageBoxTemplate box = {0, TitleId, ~0ULL, TextId};
  UINT8 answer = kNoAnswer;
  const EFI_STATUS status = RunModalMessageBox(&box, Style, &answer);
  if (Answer != nullptr) *Answer = answer;
  return status;
}

}  // namespace vexo::pages
