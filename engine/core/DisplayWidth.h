// Display width of text on the console: 19 units per narrow cell (an 8-pixel glyph), 38 per
// wide cell. Glyph widths come from the HII font once per character code and are cached.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kNarrowCellUnits = 19;
inline constexpr UINTN kGlyphWidthCacheSize = 65536;

struct DisplayWidthState {
  UINT8 *GlyphWidths = nullptr;  // pool block, one byte per character code; 0 = not known yet
};
extern DisplayWidthState gDisplayWidth;
VOID ResetDisplayWidthState();

UINTN GetStringDisplayWidth(const CHAR16 *Text);
// How many leading characters of Text fit into Cells text cells.
UINTN CountCharsInCells(const CHAR16 *Text, UINTN Cells);
BOOLEAN IsWideCharacter(CHAR16 Character);

// Frees the glyph-width cache (at engine shutdown).
VOID FreeGlyphWidthCache();

}  // namespace vexo
