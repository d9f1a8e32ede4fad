// The GNU Unifont glyphs of the Basic Multilingual Plane, read once per process from
// /usr/share/unifont/unifont.hex and shared by the text console and the HII system font.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo::host {

inline constexpr UINTN kUnifontRows = 16;
inline constexpr const char *kUnifontPath = "/usr/share/unifont/unifont.hex";

// One glyph: 8 or 16 pixels wide, 16 rows. A narrow row holds its pixels in the low byte
// (bit 7 leftmost); a wide row uses all 16 bits (bit 15 leftmost).
struct UnifontGlyph {
  UINT8 width;
  UINT16 rows[kUnifontRows];
};

// The glyph of ch, or nullptr when the font has none (or the font file is missing).
const UnifontGlyph *Glyph(CHAR16 ch);

// True when the font file was found and read; the first call loads it.
bool UnifontLoaded();

}  // namespace vexo::host
