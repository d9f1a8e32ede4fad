// The text message box: a popup with a memo for its text, a button row (or a progress bar)
// and the modal loop that answers which button was chosen.
#pragma once

#include "engine/text/MessageBoxTemplate.h"
#include "engine/text/TextMemo.h"
#include "engine/text/TextPopup.h"

namespace vexo {

enum class ButtonLayout : UINT8 { None = 0, Ok = 1, OkCancel = 2, YesNo = 3, Custom = 4, Progress = 5 };

inline constexpr EFI_STRING_ID kOkStringId = 56;
inline constexpr EFI_STRING_ID kCancelStringId = 57;
inline constexpr EFI_STRING_ID kYesStringId = 58;
inline constexpr EFI_STRING_ID kNoButtonStringId = 59;
inline constexpr UINT8 kNoAnswer = 255;
inline constexpr UINT16 kMaxMessageBoxWidth = 45;
inline constexpr UINT32 kClearScreenStyle = 0x1000;

struct TextMessageBox {
  TextPopup Popup;
  ScreenBuffer *SavedScreen;
  TextMemoControl *Memo;
  PopupTextRecord MemoRecord;  // the memo's text record
  UINT8 Layout;                // low nibble buttons, high nibble text alignment
  UINT8 Selected;
  CHAR16 *Footer;  // owned
  UINT32 ColourStyle;
  EFI_STRING_ID *ButtonIds;  // owned (layout 4)
  UINT16 ButtonCount;
  UINT64 Progress;
};

struct MessageBoxMethodTable {
  ControlMethodTable Base;
  EFI_STATUS(EFIAPI *SetLayout)(VOID *Object, UINT8 Layout);
};
extern const MessageBoxMethodTable kTextMessageBoxMethods;

// The attribute of a colour style: 1 0x71, 3 0x2F, 4 and 5 0x4F, 6 and 7 0x7F, else 0x1F.
UINT8 MessageBoxAttribute(UINT32 Style);

// Creates a box, runs it modally and destroys it: the chosen button, 1 for escape, or 255
// when the box could not be made.
UINT8 ShowModalMessageBox(const MessageBoxTemplate *Template, UINT8 Layout);
// Until Enter on a button or escape; the answer.
UINT8 RunTextModalLoop(TextMessageBox *Box);

// The routine that copies a kind-3 record's result into the byte at Context.
VOID EFIAPI CopyChoiceResult(VOID *Context, VOID *Object, VOID *Data);

}  // namespace vexo
