// An edit field in a popup: typed characters up to a maximum length, backspace, escape
// back to the value before the first change, and a password mode that hides the value.
#pragma once

#include "engine/text/TextPopup.h"

namespace vexo {

struct TextEditPopup {
  TextPopup Popup;
  ScreenBuffer *SavedScreen;
  UINT8 PasswordMode;
  CHAR16 *BlankLine;  // owned, width - 2 spaces
  UINT16 MaximumLength;
  CHAR16 *Value;   // owned, MaximumLength + 1 units
  CHAR16 *Backup;  // owned, the value before the first change
  CHAR16 EchoCharacter;
  UINT8 Modified;
};

// What Enter (and escape, with data NULL) reports to the callback.
struct EditCallbackData {
  UINT32 VariableIndex;
  UINT32 Offset;
  UINT32 Width;
  CHAR16 *Value;
};

struct EditPopupMethodTable {
  ControlMethodTable Base;
  EFI_STATUS(EFIAPI *SetPasswordMode)(VOID *Object, UINT8 On);
  EFI_STATUS(EFIAPI *SetValue)(VOID *Object, const CHAR16 *Value);
};
extern const EditPopupMethodTable kTextEditPopupMethods;

}  // namespace vexo
