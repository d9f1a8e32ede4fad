// The two special option texts of option lists, read only inside the text (option texts are
// other drivers' strings):
// - a coloured text "[:Cnn|tttttttt|bbbbbbbb|text": a length n in two hexadecimal digits at 4-5,
//   a text colour at 7-14 and a background at 16-23 (ARGB), and n characters shown from 25;
// - a bracketed text "[:" ... "]" at 12, the hidden third of a three-option list; unless its
//   character 2 is "N" it is a status text: a length n at 4-5, "R" at 7 for red, n characters
//   from 13.
// A hexadecimal digit is 0-9 or A-F; any other character counts as 0.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

inline constexpr UINTN kColouredTextStart = 25;
inline constexpr UINTN kBracketedTextLength = 13;
inline constexpr UINTN kStatusTextMaximum = 128;
inline constexpr UINT32 kStatusRed = 0xFFFF0037;
inline constexpr UINT32 kStatusWhite = 0xFFFFFFFF;

struct OptionTextPart {
  const CHAR16 *Text;  // inside the parsed text
  UINTN Length;        // n, cut to the characters that follow
  UINT32 TextColor;
  UINT32 Background;   // coloured texts only
};

// True for a coloured text of at least 25 characters.
BOOLEAN ParseColouredText(const CHAR16 *Text, OptionTextPart *Out);
// True when the text is bracketed (at least 13 characters).
BOOLEAN IsBracketedText(const CHAR16 *Text);
// True for a bracketed text that is a status text.
BOOLEAN ParseStatusText(const CHAR16 *Text, OptionTextPart *Out);
// A new pool copy of the part's characters, or null without memory.
CHAR16 *CopyTextPart(const OptionTextPart &Part);

}  // namespace vexo::widgets
