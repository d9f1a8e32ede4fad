// Text measured the way gfx advances glyphs: 16.16 advances plus the automatic kerning step,
// one glyph-cache attach per call. A surrogate pair is one code point; a high surrogate at
// the end of the run is one unit, and nothing is read at or past End.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Paint.h"

namespace vexo::toolkit {

// Width of [Start, End) in whole pixels (the 16.16 sum truncated).
INT32 MeasureTextWidth(const CHAR16 *Start, const CHAR16 *End, const gfx::Paint &Paint);
// UTF-16 units of the characters that fit in Width: the character with which the width is
// reached exactly is counted, one that would pass it is not; at least one character.
UINTN CountCharsInWidth(const CHAR16 *Start, const CHAR16 *End, const gfx::Paint &Paint, float Width);
// Length of the first line in Width: at most up to and including the first newline; a blank
// (1-32) that passes the width ends the line with the blanks after it, else the line ends at
// the last word start, else before the character that passes (at least one character).
UINTN FindLineBreak(const CHAR16 *Start, const CHAR16 *End, const gfx::Paint &Paint, float Width);

inline bool IsTextBlank(CHAR16 c) { return c >= 1 && c <= 32; }

}  // namespace vexo::toolkit
