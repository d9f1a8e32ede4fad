// The file-browser pages' message boxes: a Yes/No question and the Ok-only notes.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

namespace vexo {

// TRUE when the user answers Yes.
BOOLEAN AskYesNo(EFI_STRING_ID TitleId, EFI_STRING_ID TextId);
VOID TellOk(EFI_STRING_ID TitleId, EFI_STRING_ID TextId);
VOID TellOk(EFI_STRING_ID TitleId, const CHAR16 *Text);
VOID TellOk(const CHAR16 *Title, const CHAR16 *Text);

}  // namespace vexo
