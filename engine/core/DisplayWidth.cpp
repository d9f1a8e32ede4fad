#include "engine/core/DisplayWidth.h"

#include <uefi/HiiFont.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

// Asks the HII font for one glyph; the image and its bitmap are freed at once.
EFI_STATUS QueryGlyphWidth(CHAR16 c, UINT8 *width, bool *hasImage) {
  EFI_HII_FONT_PROTOCOL *font = gStartup.HiiFont;
  if (font == nullptr) return EFI_NOT_READY;
  EFI_IMAGE_OUTPUT *image = nullptr;
  EFI_STATUS status = font->GetGlyph(font, c, nullptr, &image, nullptr);
  if (EFI_ERROR(status)) return status;
  *hasImage = image != nullptr;
  *width = image ? (UINT8)(image->Width & 0xFF) : 0;
  if (image != nullptr) {
    FreeAndClear(&image->Image.Bitmap);
    FreeAndClear(&image);
  }
  return EFI_SUCCESS;
}

// The pixel width of one character: cached, or asked for (a glyph-less character counts as
// the space and is asked again next time). False when GetGlyph fails.
bool CharacterPixels(CHAR16 c, UINTN *pixels) {
  UINT8 &cached = gDisplayWidth.GlyphWidths[c];
  if (cached != 0) {
    *pixels = cached;
    return true;
  }
  UINT8 width = 0;
  bool hasImage = false;
  if (EFI_ERROR(QueryGlyphWidth(c, &width, &hasImage))) return false;
  if (!hasImage) {
    if (EFI_ERROR(QueryGlyphWidth(u' ', &width, &hasImage))) return false;
    *pixels = width;
    return true;
  }
  cached = width;
  *pixels = width;
  return true;
}

bool EnsureCache() {
  if (gDisplayWidth.GlyphWidths == nullptr) {
    gDisplayWidth.GlyphWidths = static_cast<UINT8 *>(AllocateZeroPool(kGlyphWidthCacheSize));
  }
  return gDisplayWidth.GlyphWidths != nullptr;
}

}  // namespace

DisplayWidthState gDisplayWidth;

VOID ResetDisplayWidthState() { gDisplayWidth = {}; }

UINTN GetStringDisplayWidth(const CHAR16 *Text) {
  if (Text == nullptr || !EnsureCache()) return 0;
  UINTN sum = 0;
  for (const CHAR16 *p = Text; *p != 0; ++p) {
    UINTN pixels = 0;
    if (!CharacterPixels(*p, &pixels)) return sum;  // unscaled, as far as the walk got
    sum += pixels;
  }
  return sum / 8 * kNarrowCellUnits;
}

UINTN CountCharsInCells(const CHAR16 *Text, UINTN Cells) {
  if (Text == nullptr) return 0;
  UINTN used = 0;
  UINTN count = 0;
  for (const CHAR16 *p = Text; *p != 0; ++p) {
    const CHAR16 one[2] = {*p, 0};
    used += GetStringDisplayWidth(one) / kNarrowCellUnits;
    if (used > Cells) break;
    ++count;
  }
  return count;
}

BOOLEAN IsWideCharacter(CHAR16 Character) {
  const CHAR16 one[2] = {Character, 0};
  return GetStringDisplayWidth(one) / kNarrowCellUnits == 2 ? TRUE : FALSE;
}

VOID FreeGlyphWidthCache() { FreeAndClear(&gDisplayWidth.GlyphWidths); }

}  // namespace vexo
