// Drawing into the current screen image: text with attributes and inline colour sequences,
// aligned and wrapped text, boxes and frames. Callers mark the rows they drew and flush.
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <vector>

namespace vexo {

enum class TextAlignment : UINT8 { Centre = 0, Left = 1, Right = 2 };

// Display width in cells (colour sequences count like ordinary characters).
UINTN TextCells(const CHAR16 *Text);

VOID DrawTextAt(UINTN Column, UINTN Row, const CHAR16 *Text, UINT8 Attribute);
VOID DrawAlignedText(UINTN Left, UINTN End, UINTN Row, TextAlignment Alignment, const CHAR16 *Text,
                     UINT8 Attribute);
VOID DrawFormattedText(UINTN Column, UINTN Row, UINTN Width, UINTN MaxLines, const CHAR16 *Text, UINT8 Attribute);

// Text wrapped to Width cells, every line ended by LF and led by the colour in force; a new
// pool block the caller frees, or NULL when out of memory.
CHAR16 *WrapText(const CHAR16 *Text, UINTN Width, UINT16 *LineCount);
// The lines of a text for drawing: a break directly followed by another CR or LF counts once.
std::vector<std::u16string> SplitDrawLines(const CHAR16 *Text);
// Lines of a boxed text: CR LF or LF starts a line, a lone CR does not.
UINTN CountTextLines(const CHAR16 *Text);

VOID FillBoxArea(UINTN Column, UINTN Row, UINTN Width, UINTN Height, UINT8 Attribute);
VOID DrawBox(UINTN Column, UINTN Row, UINTN Width, UINTN Height, UINT8 Attribute, BOOLEAN Frame, BOOLEAN Shadow);
VOID DrawFrameLines(UINTN Column, UINTN Row, UINTN Width, UINTN Height);
// A horizontal separator across a box: U+251C, U+2500 repeated, U+2524 (or no right end).
VOID DrawSeparator(UINTN Column, UINTN Row, UINTN Width, BOOLEAN RightEnd);

// 'a'-'z' to 'A'-'Z' in the first Count units, in place; does not stop at a terminator.
VOID UpperCaseWide(CHAR16 *Text, UINTN Count);

}  // namespace vexo
