/*
 * Draws the password box and reads masked input on the text screen. OpenPromptBox comes first, as
 * it lays out the frame and hands back the column and row that callers pass to DrawPromptLine and
 * ReadPromptText. Each of the three first looks for its own slot in the provider and returns that
 * result if there is one; otherwise it draws into the engine's screen buffer, marks the rows dirty
 * and flushes them.
 */
#include "boot/security/PromptBox.h"

#include <uefi/ConsoleControl.h>

#include <string>

#include "boot/flow/PostUiProvider.h"
#include "boot/security/SecurityStrings.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/KeyInput.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextDrawing.h"

namespace vexo {
namespace {

// The provider's own slots for the three primitives.
PostUiProviderProtocol *Provider() { return EFI_ERROR(LocatePostUiProvider()) ? nullptr : PostUiProvider(); }

std::u16string OwnString(EFI_STRING_ID Id) {
  if (Id == kNoStringId) return {};
  CHAR16 *text = GetHiiString(kOwnPackageList, Id, nullptr);
  // A missing string becomes an empty one, so callers never handle a null pointer.
  std::u16string copy = text != nullptr ? text : u"";
  FreeAndClear(&text);
  return copy;
}

VOID SwitchToTextScreen() {
  VOID *interface = nullptr;
  // This protocol is optional, so firmware without it simply carries on with the text output.
  if (!EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_CONSOLE_CONTROL_PROTOCOL_GUID), nullptr,
                                     &interface)) &&
      interface != nullptr) {
    auto *control = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL *>(interface);
    control->SetMode(control, EfiConsoleControlScreenText);
  }
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  // These values stand in if the query below leaves them unchanged.
  UINTN columns = kFallbackTextColumns;
  UINTN rows = kFallbackTextRows;
  QueryCurrentTextMode(out, &columns, &rows);
  // The mode is selected again only when the size differs from the one the engine holds, for
  // example 100 by 31 against 80 by 25.
  if (columns != gTextScreen.Columns || rows != gTextScreen.Rows) SelectTextMode();
  ClearGraphicsScreen();
}

VOID ShowField(const CHAR16 *Buffer, UINTN Length, UINTN MaxChars, UINTN Column, UINTN Row) {
  // Starts as blanks over the full width, so a star removed by backspace disappears from the
  // screen.
  std::u16string field(MaxChars, u' ');
  for (UINTN i = 0; i < Length && i < MaxChars; ++i) field[i] = u'*';
  DrawTextAt(Column, Row, field.c_str(), kPromptFieldAttribute);
  MarkRowsDirty(Row, Row);
  FlushScreenBuffer();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  if (out == nullptr) return;
  // The cursor sits after the last star, and one cell past the field when it is full.
  out->SetCursorPosition(out, Column + (Length < MaxChars ? Length : MaxChars), Row);
  out->EnableCursor(out, TRUE);
}

// The next key that carries a scan code or a character.
EFI_STATUS NextKey(KeyRecord *Key) {
  for (;;) {
    const EFI_STATUS status = ReadKeyWithTimeout(Key);
    // A timeout only means no key yet, so the wait goes on; other errors end it.
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) return status;
    if (Key->ScanCode != 0 || Key->UnicodeChar != 0) return EFI_SUCCESS;
  }
}

}  // namespace

UINTN PromptStringCells(EFI_STRING_ID Id) {
  const std::u16string text = OwnString(Id);
  return TextCells(text.c_str());
}

UINTN PromptFieldWidth() {
  const UINTN invalid = PromptStringCells(kInvalidPasswordString);
  return invalid > 20 ? invalid : 20;
}

EFI_STATUS OpenPromptBox(EFI_STRING_ID TitleId, UINTN Width, UINTN *Column, UINTN *Row) {
  if (Column == nullptr || Row == nullptr) return EFI_INVALID_PARAMETER;
  if (PostUiProviderProtocol *provider = Provider(); provider != nullptr && provider->OpenPromptBox != nullptr) {
    return provider->OpenPromptBox(TitleId, Width, Column, Row);
  }
  if (gST == nullptr || gTextScreen.Screen == nullptr) return EFI_NOT_READY;
  SwitchToTextScreen();
  const std::u16string title = OwnString(TitleId);
  const UINTN columns = gTextScreen.Columns;
  const UINTN rows = gTextScreen.Rows;
  UINTN width = Width + 4;
  const UINTN titleCells = TextCells(title.c_str());
  // A long title widens the box beyond what the lines need. With Width 20 and a title of 30 cells,
  // the width is 36 rather than 24.
  if (width < titleCells + 6) width = titleCells + 6;
  UINTN titleLines = 1;
  if (width >= columns - 2) {
    // Rounds up to whole title lines. On 80 columns a width of 106 gives (106 + 77) / 78 = 2
    // lines, and the width is then capped at 78, leaving two cells for the frame.
    titleLines = (width + columns - 3) / (columns - 2);
    width = columns - 2;
  }
  // Title lines, the content line, the entry line and a hint line inside the frame.
  const UINTN height = titleLines + 5;
  // With 25 rows and one title line the height is 6 and top is 9: the title goes on row 10 and the
  // first content line on row 11. A box taller than the screen starts at row 0.
  const UINTN top = rows > height ? (rows - height) / 2 : 0;
  const UINTN left = (columns - width - 2) / 2;
  FillBoxArea(left, top, width + 2, height, kPromptBoxAttribute);
  DrawBox(left, top, width + 2, height, kPromptBoxAttribute, TRUE, FALSE);
  if (!title.empty()) DrawFormattedText(left + 2, top + 1, width - 2, titleLines, title.c_str(), kPromptBoxAttribute);
  MarkRowsDirty(top, top + height - 1);
  FlushScreenBuffer();
  *Column = (columns - width) / 2 + 1;
  *Row = top + titleLines + 1;
  return EFI_SUCCESS;
}

EFI_STATUS DrawPromptLine(UINTN Width, EFI_STRING_ID StringId, UINTN Column, UINTN Row, BOOLEAN Wait) {
  if (PostUiProviderProtocol *provider = Provider(); provider != nullptr && provider->DrawPromptLine != nullptr) {
    return provider->DrawPromptLine(Width, StringId, Column, Row, Wait);
  }
  if (gST == nullptr || gTextScreen.Screen == nullptr) return EFI_NOT_READY;
  // Blanks the line first, so a shorter string leaves nothing of the previous one behind.
  FillBoxArea(Column, Row, Width, 1, kPromptBoxAttribute);
  const std::u16string text = OwnString(StringId);
  DrawTextAt(Column, Row, text.c_str(), kPromptBoxAttribute);
  MarkRowsDirty(Row, Row);
  FlushScreenBuffer();
  if (!Wait) return EFI_SUCCESS;
  KeyRecord key{};
  EFI_STATUS status = EFI_SUCCESS;
  // Keys other than Enter are ignored. A key input error also ends the wait, and the line is
  // blanked in both cases.
  while (!EFI_ERROR(status = NextKey(&key)) && key.UnicodeChar != CHAR_CARRIAGE_RETURN) {
  }
  FillBoxArea(Column, Row, Width, 1, kPromptBoxAttribute);
  MarkRowsDirty(Row, Row);
  FlushScreenBuffer();
  return status;
}

EFI_STATUS ReadPromptText(CHAR16 *Buffer, UINTN MaxChars, UINTN Column, UINTN Row) {
  if (Buffer == nullptr || MaxChars == 0) return EFI_INVALID_PARAMETER;
  if (PostUiProviderProtocol *provider = Provider(); provider != nullptr && provider->ReadPromptText != nullptr) {
    return provider->ReadPromptText(Buffer, MaxChars, Column, Row);
  }
  if (gST == nullptr || gTextScreen.Screen == nullptr) return EFI_NOT_READY;
  // Keeps the field on the screen: at column 70 of 80, a limit of 32 drops to 10. It never falls
  // below 1.
  if (MaxChars + Column > gTextScreen.Columns) MaxChars = gTextScreen.Columns > Column ? gTextScreen.Columns - Column : 1;
  // Zeroing one unit more than can be typed keeps the text terminated at each step.
  WipeMemory(Buffer, (MaxChars + 1) * sizeof(CHAR16));
  UINTN length = 0;
  ShowField(Buffer, length, MaxChars, Column, Row);
  KeyRecord key{};
  EFI_STATUS status = EFI_SUCCESS;
  for (;;) {
    status = NextKey(&key);
    if (EFI_ERROR(status)) break;
    const CHAR16 c = key.UnicodeChar;
    // Esc counts only as a scan code without a character.
    if (key.ScanCode == kEscScanCode && c == 0) {
      status = EFI_ABORTED;
      break;
    }
    if (c == CHAR_CARRIAGE_RETURN) break;
    if (c == CHAR_BACKSPACE) {
      if (length > 0) Buffer[--length] = 0;
    } else if (c >= 32 && c <= 126 && length < MaxChars) {
      Buffer[length++] = c;
    } else {
      // Reached by characters outside printable ASCII, by other scan codes and by anything typed
      // into a full field; the text stays as it was.
      RunHook(HookId::HOOK_INVALID_KEY, EmptyMethod);
    }
    ShowField(Buffer, length, MaxChars, Column, Row);
  }
  // The record still holds the last key read, which may be part of the password.
  WipeMemory(&key, sizeof(key));
  if (EFI_ERROR(status)) WipeMemory(Buffer, (MaxChars + 1) * sizeof(CHAR16));
  if (gST->ConOut != nullptr) gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  return status;
}

}  // namespace vexo
