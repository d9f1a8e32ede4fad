// Engine-wide state of the text popups: the shared input source, the modal loop's answer,
// the timed box and the string ids the post-manager boxes reuse.
#pragma once

#include <uefi/Hii.h>

#include "engine/text/TextObjects.h"

namespace vexo {

struct TextMessageBox;
struct PopupItem;

struct TextPopupState {
  TextInputSource *Input = nullptr;  // gTextInput: only while a post-manager popup runs
  UINT8 ModalResult = 255;
  TextMessageBox *TimedBox = nullptr;
  EFI_EVENT TimedEvent = nullptr;
  EFI_STRING_ID MessageTitleId = 0;  // ShowTextMessage
  EFI_STRING_ID MessageTextId = 0;
  EFI_STRING_ID BoxTitleId = 0;  // ShowTextMessageBox
  EFI_STRING_ID BoxTextId = 0;
  EFI_STRING_ID TimedTitleId = 0;  // ShowTimedTextBox
  EFI_STRING_ID TimedTextId = 0;
  EFI_STRING_ID ProgressTextId = 0;  // a new message of a progress update
  PopupItem *MenuItems = nullptr;  // the caller's list of the running popup menu
  UINT16 MenuItemCount = 0;
};
extern TextPopupState gTextPopups;

// Returns the text engine's state (screen, boot-screen area, popups) to start-up values.
VOID ResetTextEngineState();

}  // namespace vexo
