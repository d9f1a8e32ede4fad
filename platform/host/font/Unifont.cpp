/*
 * Loads a hex font file into a table with one slot per 16-bit code and serves glyphs from it.
 * Whichever public call comes first makes TheFont read the file and hand its lines to ParseLine.
 * Nothing writes to the table after that load, so callers can read glyphs without a lock.
 */
#include "Unifont.h"

#include <array>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace vexo::host {
namespace {

struct Font {
  std::array<UnifontGlyph, 0x10000> glyphs{};  // width 0: no glyph
  bool loaded = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line "XXXX:<32 or 64 hex digits>"; code points beyond the BMP are skipped.
void ParseLine(const std::string &line, Font &font) {
  const auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 4) return;
  UINT32 code = 0;
  for (UINTN i = 0; i < colon; ++i) {
    int d = HexDigit(line[i]);
    if (d < 0) return;
    code = code << 4 | (UINT32)d;
  }
  std::string bits = line.substr(colon + 1);
  while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
  // Spread over 16 rows, 32 digits give 2 per row (8 pixels) and 64 give 4 (16 pixels); any other
  // length drops the line.
  const UINTN digitsPerRow = bits.size() == 32 ? 2 : bits.size() == 64 ? 4 : 0;
  if (digitsPerRow == 0) return;
  UnifontGlyph glyph{};
  glyph.width = digitsPerRow == 2 ? 8 : 16;
  for (UINTN row = 0; row < kUnifontRows; ++row) {
    UINT16 value = 0;
    for (UINTN k = 0; k < digitsPerRow; ++k) {
      int d = HexDigit(bits[row * digitsPerRow + k]);
      if (d < 0) return;
      value = (UINT16)(value << 4 | d);
    }
    glyph.rows[row] = value;
  }
  // Stored only once all rows have parsed, so a bad digit leaves the slot as it was.
  font.glyphs[code] = glyph;
}

const Font &TheFont() {
  static std::once_flag once;
  static std::unique_ptr<Font> font;
  // A missing file still uses up the one load: the table stays empty and the file is not tried
  // again.
  std::call_once(once, [] {
    font = std::make_unique<Font>();
    std::ifstream in(kUnifontPath);
    std::string line;
    while (std::getline(in, line)) {
      ParseLine(line, *font);
      font->loaded = true;
    }
  });
  return *font;
}

}  // namespace

const UnifontGlyph *Glyph(CHAR16 ch) {
  const UnifontGlyph &g = TheFont().glyphs[ch];
  return g.width == 0 ? nullptr : &g;
}

bool UnifontLoaded() { return TheFont().loaded; }

}  // namespace vexo::host
