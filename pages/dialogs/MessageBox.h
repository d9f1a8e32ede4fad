// The graphical message box: one resident page with a title, a text and two buttons over a
// darkened screen. Modal, it returns the answer; modeless, a preset fills it with an action code
// that its Ok button performs.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "engine/text/MessageBoxTemplate.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// Button styles: Ok only, Yes and No; any other value gives Ok and Cancel.
inline constexpr UINT8 kMessageBoxOk = 1;
inline constexpr UINT8 kMessageBoxYesNo = 3;
// Answers.
inline constexpr UINT8 kAnswerOk = 0;
inline constexpr UINT8 kAnswerCancel = 1;

// Builds the page into the message-box slot (the tree it replaces is released first).
VOID BuildMessageBoxPage();
VOID ReleaseMessageBoxPage();
// On the message-box page: the template's title and text, Ok and Cancel, and the action code
// on both buttons. Nothing when the slot holds no message-box page.
VOID SetMessageBoxTexts(const MessageBoxTemplate *Template, UINT32 Action);
// Shows the box modally until it is answered; the answer (0 Ok/Yes, 1 Cancel/No, also for Esc).
// A box inside another modal dialog leaves that dialog running.
UINT8 RunMessageBox(const MessageBoxTemplate *Template, UINT8 Style);
// The wrappers: a title id and a text, two ids, or two texts (the graphical PostMessageBox).
// Texts are kept as temporary strings of the driver's package whose ids each wrapper reuses.
// EFI_SUCCESS whatever the answer, which goes to *Answer when given.
EFI_STATUS MessageBoxWithText(EFI_STRING_ID TitleId, const CHAR16 *Text, UINT8 Style, UINT8 *Answer);
EFI_STATUS MessageBoxById(EFI_STRING_ID TitleId, EFI_STRING_ID TextId, UINT8 Style, UINT8 *Answer);
// The widgets' call: the box of two ids.
inline EFI_STATUS RunMessageBox(EFI_STRING_ID TitleId, EFI_STRING_ID TextId, UINT8 Style, UINT8 *Answer) {
  return MessageBoxById(TitleId, TextId, Style, Answer);
}
// The root of the message-box page, or null before it is built.
toolkit::LayoutNode *MessageBoxRoot();
// Shows the message box filled from a template with an action code, without a modal loop (the
// presets); the current page stays what it was.
VOID ShowMessageBoxAction(const MessageBoxTemplate &Template, UINT32 Action);

}  // namespace vexo::pages
