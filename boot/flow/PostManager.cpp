// The post-manager routines of slots 1 to 17 and the installed table.
#include "boot/flow/BootFlow.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/ConsoleNotifications.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/flow/PostUiProvider.h"
#include "boot/flow/ProgressBar.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/StringImage.h"
#include "engine/text/PostTextArea.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// The one Attribute value ShowPostMessageEx accepts; any other is refused before the text is
// looked at.
constexpr UINTN kAppendWithoutBreak = 1;

bool HasConsoleOutput() { return gST != nullptr && gST->ConOut != nullptr; }

// More than a test: each call goes through LocatePostUiProvider, which shares the engine's
// variables again and calls the provider's Start. After TRUE, PostUiProvider() is not null, so
// callers check only the slot they want.
bool HasProvider() { return !EFI_ERROR(LocatePostUiProvider()); }

// Switched-off boot messages are reported first, so a caller gets EFI_UNSUPPORTED rather than
// EFI_NOT_READY when there is no console either.
EFI_STATUS AppendMessage(const CHAR16 *Text, PostLineMode Mode) {
  if (!gPostManager.BootMessages) return EFI_UNSUPPORTED;
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  return AppendPostText(Text, Mode);
}

EFI_STATUS EFIAPI ShowPostMessage(CHAR16 *Text) { return AppendMessage(Text, PostLineMode::Line); }

EFI_STATUS EFIAPI ShowPostMessageEx(CHAR16 *Text, UINTN Attribute) {
  if (Attribute != kAppendWithoutBreak) return EFI_UNSUPPORTED;
  return AppendMessage(Text, PostLineMode::Inline);
}

// Draws over the graphic logo only: without quiet boot, the HII protocols or a usable Graphics
// Output mode it returns EFI_UNSUPPORTED. X and Y are passed on as signed values, and only the low
// byte of Alignment is used.
EFI_STATUS EFIAPI DrawPostText(CHAR16 *Text, UINTN X, UINTN Y, UINTN Alignment, UINT32 Foreground,
                               UINT32 Background) {
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  // Looks the protocol up again, so the pointer read next is the current instance or NULL.
  LocateGop();
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  const bool hii = gStartup.HiiFont != nullptr && gStartup.HiiDatabase != nullptr && gStartup.HiiString != nullptr;
  if (!hii || gop == nullptr || gop->Mode == nullptr || gop->Mode->Info == nullptr || !gPostManager.QuietBoot) {
    return EFI_UNSUPPORTED;
  }
  // Tested after the environment, so an empty text succeeds only where a real one could have been
  // drawn.
  if (Text == nullptr || Text[0] == 0) return EFI_SUCCESS;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *bitmap = nullptr;
  UINTN width = 0, height = 0;
  EFI_STATUS status = RenderStringImage(Text, Foreground, Background, &bitmap, &width, &height);
  if (EFI_ERROR(status)) return status;
  // The bitmap's own rows: a font shorter than the usual 19 rows would be read past its end.
  BlitImageAligned(bitmap, static_cast<UINT8>(Alignment), width, height, (INT64)X, (INT64)Y, width);
  FreeAndClear(&bitmap);
  return EFI_SUCCESS;
}

// The whole Graphics Output screen into a new block (caller frees), or nullptr.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL *CopyWholeScreen(UINTN *Width, UINTN *Height) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || gop->Mode == nullptr || gop->Mode->Info == nullptr) return nullptr;
  *Width = gop->Mode->Info->HorizontalResolution;
  *Height = gop->Mode->Info->VerticalResolution;
  // A pixel takes 4 bytes, so a 1024 by 768 screen needs 3,145,728 bytes. Width and Height are
  // already set if this fails, so the caller must go by the returned pointer.
  auto *buffer = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(
      AllocateZeroPool(*Width * *Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (buffer == nullptr) return nullptr;
  // The final 0 is the row length, which tells Blt that the buffer is exactly as wide as the
  // copied area. A failed copy is freed, and the cleared pointer is what the caller gets.
  if (EFI_ERROR(gop->Blt(gop, buffer, EfiBltVideoToBltBuffer, 0, 0, 0, 0, *Width, *Height, 0))) {
    FreeAndClear(&buffer);
  }
  return buffer;
}

// Prefers the provider's box, which gets the arguments unchanged and returns its own status. The
// text box is used when there is no provider or its slot is empty.
EFI_STATUS EFIAPI PostMessageBox(CHAR16 *Title, CHAR16 *Text, UINT8 BoxType, UINT8 *Result) {
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  if (HasProvider() && PostUiProvider()->MessageBox) return PostUiProvider()->MessageBox(Title, Text, BoxType, Result);
  // On the text boot screen the logo above the text would be lost under the box.
  UINTN width = 0, height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *saved =
      CurrentPostState() == PostState::TextScreen ? CopyWholeScreen(&width, &height) : nullptr;
  const EFI_STATUS status = ShowTextMessage(Title, Text, BoxType, Result);
  // Without a saved copy, because of another POST state or a failed allocation, the box is still
  // shown and only the restore is skipped.
  if (saved != nullptr) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
    gop->Blt(gop, saved, EfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
    FreeAndClear(&saved);
  }
  return status;
}

// Changes from the graphic logo to the text boot screen, once: it clears QuietBoot, so a second
// call returns EFI_UNSUPPORTED. It also refuses when boot messages are off or there is no Graphics
// Output.
EFI_STATUS EFIAPI LeaveQuietBoot() {
  if (!gPostManager.BootMessages || !gPostManager.QuietBoot || gTextScreen.GraphicsOutput == nullptr) {
    return EFI_UNSUPPORTED;
  }
  gPostManager.QuietBoot = FALSE;
  ClearGraphicsScreen();
  InvalidateBootLogoTable();
  // The messages may use the whole screen now that no logo stands above them.
  gPostTextArea.TopRow = 0;
  // The row count is unsigned, so zero rows must not reach the subtraction.
  const UINT64 lastRow = gTextScreen.Rows > 0 ? gTextScreen.Rows - 1 : 0;
  // The limit is only ever raised: with 25 rows a limit of 18 becomes 24, while one of 30 stays.
  if (gPostTextArea.BottomLimit < lastRow) gPostTextArea.BottomLimit = lastRow;
  // The clear above wiped the pixels, so each row has to count as changed for the flush to write
  // the text again.
  MarkAllRowsDirty();
  FlushScreenBuffer();
  DrawPostLogo();
  return EFI_SUCCESS;
}

// Positions are zero-based: on an 80 by 25 screen columns 0 to 79 and rows 0 to 24 are accepted. A
// refused call leaves both coordinates as they were.
EFI_STATUS EFIAPI SetPostCursor(UINTN Column, UINTN Row) {
  if (Column >= gTextScreen.Columns || Row >= gTextScreen.Rows) return EFI_UNSUPPORTED;
  gPostTextArea.CursorColumn = Column;
  gPostTextArea.CursorRow = Row;
  return EFI_SUCCESS;
}

// Limits the reported position to the last cell without changing the stored one: a stored column
// 80 on an 80-column screen reads as 79.
EFI_STATUS EFIAPI GetPostCursor(UINTN *Column, UINTN *Row) {
  if (Column == nullptr || Row == nullptr) return EFI_INVALID_PARAMETER;
  const UINT64 lastColumn = gTextScreen.Columns - 1, lastRow = gTextScreen.Rows - 1;
  *Column = gPostTextArea.CursorColumn < lastColumn ? gPostTextArea.CursorColumn : lastColumn;
  *Row = gPostTextArea.CursorRow < lastRow ? gPostTextArea.CursorRow : lastRow;
  return EFI_SUCCESS;
}

// The four arguments matter only to a provider; the engine's own answer is the low 32 bits of
// gPostState.
UINTN EFIAPI GetPostState(VOID *Arg1, VOID *Arg2, VOID *Arg3, VOID *Arg4) {
  if (HasProvider() && PostUiProvider()->GetPostState) return PostUiProvider()->GetPostState(Arg1, Arg2, Arg3, Arg4);
  return (UINT32)gPostState;
}

EFI_STATUS EFIAPI PostTimedMessageBox(CHAR16 *Title, CHAR16 *Text, UINTN Seconds, EFI_EVENT *Event) {
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  if (HasProvider() && PostUiProvider()->TimedMessageBox) {
    return PostUiProvider()->TimedMessageBox(Title, Text, Seconds, Event);
  }
  return ShowTimedTextBox(Title, Text, Seconds, Event);
}

// The byte is the text attribute of the POST text area; it is stored without a range check.
EFI_STATUS EFIAPI SetPostByte(UINT8 Byte) {
  gPostTextArea.TextAttribute = Byte;
  return EFI_SUCCESS;
}

// A null pointer is accepted and still gives EFI_SUCCESS.
EFI_STATUS EFIAPI GetPostByte(UINT8 *Byte) {
  if (Byte != nullptr) *Byte = gPostTextArea.TextAttribute;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PostPopupMenu(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                PopupItem *Items, UINT16 ItemCount, UINT16 *Selected) {
  // The comparison is numeric, so it depends on the order of the PostState values: states below
  // HotKeyWait refuse the menu.
  if (!HasConsoleOutput() || gPostState < static_cast<UINT64>(PostState::HotKeyWait)) return EFI_NOT_READY;
  if (HasProvider() && PostUiProvider()->PopupMenu) {
    return PostUiProvider()->PopupMenu(HiiHandle, TitleId, HelpId, Items, ItemCount, Selected);
  }
  return ShowTextPopupMenu(HiiHandle, TitleId, HelpId, Items, ItemCount, Selected);
}

// No argument is checked here; the provider or the text routine gets them all as they came,
// including the output pointers.
EFI_STATUS EFIAPI PostMessageBoxEx(CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer, UINT32 ColourStyle, UINT8 Layout,
                                   EFI_STRING_ID *ButtonIds, UINT16 ButtonCount, ExitKeyRecord *ExitKeys,
                                   UINT16 ExitKeyCount, UINT8 *Result, ExitKeyRecord *Key) {
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  if (HasProvider() && PostUiProvider()->MessageBoxEx) {
    return PostUiProvider()->MessageBoxEx(Title, Text, Footer, ColourStyle, Layout, ButtonIds, ButtonCount, ExitKeys,
                                          ExitKeyCount, Result, Key);
  }
  return ShowTextMessageBox(Title, Text, Footer, ColourStyle, Layout, ButtonIds, ButtonCount, ExitKeys, ExitKeyCount,
                            Result, Key);
}

// Provider or text is chosen anew for each Operation, while Box is passed through unread.
EFI_STATUS EFIAPI PostProgressBox(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer, UINTN Percentage,
                                  VOID **Box, ExitKeyRecord *Key) {
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  if (HasProvider() && PostUiProvider()->ProgressBox) {
    return PostUiProvider()->ProgressBox(Operation, Title, Text, Footer, Percentage, Box, Key);
  }
  return ShowTextProgressBox(Operation, Title, Text, Footer, Percentage, Box, Key);
}

EFI_STATUS EFIAPI PostTextEntryDialog(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, TextEntryItem *Items,
                                      UINTN ItemCount, PostEntryFilter Filter) {
  if (!HasConsoleOutput()) return EFI_NOT_READY;
  if (HasProvider() && PostUiProvider()->TextEntryDialog) {
    return PostUiProvider()->TextEntryDialog(Package, TitleId, Items, ItemCount, Filter);
  }
  return ShowTextEntryDialog(Package, TitleId, Items, ItemCount, Filter);
}

// The initialisers are positional and must follow the order of PostManagerProtocol. Two swapped
// entries with the same signature, such as LeaveQuietBoot and StepProgressBar, would compile
// without an error and send callers to the wrong routine.
constexpr PostManagerProtocol kOwnRoutines = {
    RunBootFlow,      ShowPostMessage,     ShowPostMessageEx, DrawPostText,    PostMessageBox,
    LeaveQuietBoot,   SetPostCursor,       GetPostCursor,     SetupProgressBar, StepProgressBar,
    GetPostState,     PostTimedMessageBox, SetPostByte,       PostPopupMenu,   PostMessageBoxEx,
    PostProgressBox,  GetPostByte,         PostTextEntryDialog,
};

}  // namespace

// A writable copy, so replacing a slot here leaves kOwnRoutines intact.
PostManagerProtocol gPostManagerProtocol = kOwnRoutines;

const PostManagerProtocol &PostManagerOwnRoutines() { return kOwnRoutines; }

// Hands out the live table, so whoever holds the pointer sees later changes to its slots.
VOID *PostManagerInterface() { return &gPostManagerProtocol; }

}  // namespace vexo
