// The readouts' text blocks: 162-byte zero-filled pool blocks (80 characters and the
// terminator) owned by the caller's pointer, filled by bounded appends, and the colour
// sequences the toolkit's text drawing turns into colours.
#pragma once

#include <uefi/Uefi.h>

#include "engine/format/WideFormat.h"
#include "lib/Utf16.h"

namespace vexo::pages {

inline constexpr UINTN kBoardTextChars = 81;
inline constexpr UINTN kBoardTextBytes = kBoardTextChars * sizeof(CHAR16);

inline constexpr const CHAR16 *kLabelColor = u"\x1b[;37;m";  // grey
inline constexpr const CHAR16 *kValueColor = u"\x1b[;45;m";  // white
inline constexpr const CHAR16 *kWarnColor = u"\x1b[;42;m";   // red: out of the safe range

// Frees the old text and puts a new empty block in its place (null when the pool is empty).
EFI_STATUS RenewBoardText(CHAR16 **Text);

// Appends to Text, a block of Chars characters, cutting what does not fit.
template <class... Args>
VOID AppendText(CHAR16 *Text, UINTN Chars, const CHAR16 *Format, const Args &...args) {
  const UINTN used = StrnLen16(Text, Chars);
  if (used + 1 >= Chars) return;
  FormatWideTextN(Text + used, Chars - used, Format, args...);
}

template <class... Args>
VOID AppendBoardText(CHAR16 *Text, const CHAR16 *Format, const Args &...args) {
  AppendText(Text, kBoardTextChars, Format, args...);
}

}  // namespace vexo::pages
