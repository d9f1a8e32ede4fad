/*
 * Wraps the page message boxes so that callers pass only a title and a text. The Ok-only notes
 * drop the answer, while the question reduces it to a BOOLEAN.
 */
#include "update/browser/PageMessages.h"

#include "pages/PageServices.h"
#include "pages/dialogs/MessageBox.h"

namespace vexo {

BOOLEAN AskYesNo(EFI_STRING_ID TitleId, EFI_STRING_ID TextId) {
  // Starting from Cancel makes a box that sets no answer count as No.
  UINT8 answer = pages::kAnswerCancel;
  pages::MessageBoxById(TitleId, TextId, pages::kMessageBoxYesNo, &answer);
  return answer == pages::kAnswerOk;
}

VOID TellOk(EFI_STRING_ID TitleId, EFI_STRING_ID TextId) {
  UINT8 answer = 0;
  pages::MessageBoxById(TitleId, TextId, pages::kMessageBoxOk, &answer);
}

VOID TellOk(EFI_STRING_ID TitleId, const CHAR16 *Text) {
  UINT8 answer = 0;
  pages::MessageBoxWithText(TitleId, Text, pages::kMessageBoxOk, &answer);
}

VOID TellOk(const CHAR16 *Title, const CHAR16 *Text) {
  UINT8 answer = 0;
  pages::MessageBoxWithTexts(const_cast<CHAR16 *>(Title), const_cast<CHAR16 *>(Text), pages::kMessageBoxOk, &answer);
}

}  // namespace vexo
