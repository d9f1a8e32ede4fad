// The text-console forms of the post-manager popups: message boxes, the progress box, the
// self-closing box and the multi-field entry dialog. Each takes the arguments of its
// post-manager slot and reports the user's answer.
#pragma once

#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include <cstddef>

#include "engine/text/TextMessageBox.h"

namespace vexo {

// A key that ends a box: scan code, character and shift state.
struct ExitKeyRecord {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
  UINT32 ShiftState;
};
static_assert(sizeof(ExitKeyRecord) == 8);

enum class ProgressOperation : UINTN { Open = 1, Update = 2, Close = 3 };

enum class EntryFilter : UINT8 { Digits = 1, Letters = 2, LettersAndDigits = 3, Routine = 4 };

struct TextEntryItem {
  EFI_STRING_ID PromptId;
  UINT8 MaximumLength;
  UINT8 Filter;  // EntryFilter; other values accept everything
  UINT8 Hidden;  // 1: password field
  UINT8 Reserved[3];
  CHAR16 *Buffer;  // initial value in, result out (MaximumLength + 1 units)
};
static_assert(sizeof(TextEntryItem) == 16);
static_assert(offsetof(TextEntryItem, Buffer) == 8);

using EntryFilterRoutine = UINTN(EFIAPI *)(UINTN FieldIndex, CHAR16 Character, const CHAR16 *CurrentValue);

// The answer of a box is the chosen button, 1 for escape; a box that cannot run returns an
// error status (and 255 in the result byte).
EFI_STATUS EFIAPI ShowTextMessage(const CHAR16 *Title, const CHAR16 *Message, UINT8 Layout, UINT8 *Result);
EFI_STATUS EFIAPI ShowTextMessageBox(const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Footer,
                                     UINT32 ColourStyle, UINT8 Layout, const EFI_STRING_ID *ButtonIds,
                                     UINT16 ButtonCount, const ExitKeyRecord *ExitKeys, UINT16 ExitKeyCount,
                                     UINT8 *Result, ExitKeyRecord *Key);
EFI_STATUS EFIAPI ShowTextProgressBox(UINTN Operation, const CHAR16 *Title, const CHAR16 *Message,
                                      const CHAR16 *Footer, UINTN Percentage, VOID **Box, ExitKeyRecord *Key);
EFI_STATUS EFIAPI ShowTimedTextBox(const CHAR16 *Title, const CHAR16 *Message, UINTN Seconds, EFI_EVENT *Event);
EFI_STATUS EFIAPI ShowTextEntryDialog(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, TextEntryItem *Items,
                                      UINTN ItemCount, EntryFilterRoutine Filter);

// The message box run modally, with the status of its creation and initialize.
EFI_STATUS RunModalMessageBox(const MessageBoxTemplate *Template, UINT8 Layout, UINT8 *Answer);

// Stores Text under *Id in the engine's own package in every language (a new id when 0).
EFI_STATUS StoreEngineString(EFI_STRING_ID *Id, const CHAR16 *Text);

}  // namespace vexo
