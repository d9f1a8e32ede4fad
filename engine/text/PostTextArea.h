// The boot-screen text area: boot messages appended below the logo and scrolled, drawn into
// the screen image and flushed once the area is live.
#pragma once

#include <uefi/Uefi.h>

#include "engine/text/ScreenBuffer.h"

namespace vexo {

struct PostTextArea {
  UINT64 LeftColumn = 0;
  UINT64 TopRow = 0;
  UINT64 RightLimit = kMaxTextColumns;  // exclusive column
  UINT64 BottomLimit = kMaxTextRows;    // may be one row below the screen
  UINT64 CursorRow = 0;
  UINT64 CursorColumn = 0;
  UINT8 TextAttribute = 0;  // 0 keeps the attributes already on the screen
  BOOLEAN Live = FALSE;
};
extern PostTextArea gPostTextArea;
VOID ResetPostTextAreaState();

enum class PostLineMode : UINT8 { Inline = 0, Line = 1 };

EFI_STATUS AppendPostText(const CHAR16 *Text, PostLineMode Mode);
VOID ScrollPostArea();
// Moves the text written so far below the logo (new top) and makes the area live.
VOID ShiftTextRegion(UINT64 NewTop);
// Repacks the rows written so far to a narrower console before the geometry changes.
VOID ShrinkScreenColumns(UINT64 NewColumns);

}  // namespace vexo
