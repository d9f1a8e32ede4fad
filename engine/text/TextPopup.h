// A centred box with shadow, frame and title; the sectioned style adds framed title and
// footer bands above and below the body. The base of the edit popup, message box and menu.
#pragma once

#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextObjects.h"

namespace vexo {

struct TextPopup {
  TextControlBase Base;
  CHAR16 *Title;  // owned
  UINT8 Initialized;
  UINT8 Framed;
  UINT16 Sectioned;
  CHAR16 *Footer;  // owned; the bottom band of the sectioned style
};

extern const ControlMethodTable kTextPopupMethods;

// The title framed by spaces and centred across the screen on Row, shortened with "..."
// when wider than Width; drawn with attribute 0 so the box's colours stay.
VOID DrawPopupTitle(const CHAR16 *Title, UINTN Row, UINTN Width);
// Text cut to Width - 5 cells and followed by "..." when wider than Width - 2; a new pool text.
CHAR16 *EllipsizeText(const CHAR16 *Text, UINTN Width);
// A new pool text of Count spaces.
CHAR16 *MakeBlankLine(UINTN Count);

}  // namespace vexo
