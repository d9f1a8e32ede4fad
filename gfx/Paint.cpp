/*
 * Finds the glyph cache for a paint and measures UTF-16 text through it, one code point at a time.
 */
#include "gfx/Paint.h"

namespace vexo::gfx {

char32_t NextCodePoint(const char16_t *text, size_t length, size_t *i) {
  char32_t c = text[(*i)++];
  if (c >= 0xD800 && c <= 0xDBFF && *i < length) {
    char32_t low = text[*i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++*i;
      // The constant removes both surrogate bases and adds 0x10000: D83D DE00 gives 1F600.
      return (c << 10) + low - 0x035FDC00;
    }
  }
  // An unpaired surrogate is returned as it stands.
  return c;
}

GlyphCache *Paint::AttachGlyphCache() const {
  std::shared_ptr<Typeface> face = typeface_ ? typeface_ : Typeface::Default();
  return face ? &face->Cache(textSize_, antiAlias_) : nullptr;
}

FontMetrics Paint::GetFontMetrics() const {
  GlyphCache *cache = AttachGlyphCache();
  return cache ? cache->Metrics() : FontMetrics{};
}

float Paint::MeasureText(const char16_t *text, size_t length) const {
  GlyphCache *cache = AttachGlyphCache();
  if (!cache || !text) return 0;
  int64_t sum = 0;  // 16.16
  int32_t previousRsb = 0;
  for (size_t i = 0; i < length;) {
    const Glyph &g = cache->Get(NextCodePoint(text, length, &i));
    // The kerning step is in whole pixels, so it shifts to 16.16: deltas 0 and -40 give -1 pixel.
    sum += g.advance + ((int64_t)AutoKernStep(previousRsb, g.lsbDelta) << 16);
    previousRsb = g.rsbDelta;
  }
  return (float)sum / 65536.0f;
}

}  // namespace vexo::gfx
