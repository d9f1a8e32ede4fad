// Typefaces over FreeType and their glyph caches: advances in 16.16 fixed point, the lsb/rsb
// hinting deltas (26.6) that automatic kerning uses, font metrics and coverage images. Each
// cache also holds a cairo scaled font of its size, through which the canvas draws the glyphs
// (cairo keeps their masks, made once per size).
#pragma once

#include "gfx/Stream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexo::gfx {

// Distances in pixels; ascent is negative (measured upward from the baseline).
struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float leading = 0;
};

struct Glyph {
  uint32_t index = 0;     // glyph index in the face (0: missing)
  int32_t advance = 0;    // horizontal advance, 16.16 fixed point
  int32_t lsbDelta = 0;   // hinting deltas, 26.6 fixed point
  int32_t rsbDelta = 0;
  bool hasImage = false;  // coverage below is valid
  int left = 0;           // image origin relative to the pen on the baseline (top is upward)
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width x height, 0..255
};

class Canvas;
class Typeface;

// Glyphs of one typeface at one size and anti-alias setting, loaded on first use.
class GlyphCache {
 public:
  // Largest number of glyphs kept; the cache starts over when it is full.
  static constexpr size_t kMaxGlyphs = 2048;

  ~GlyphCache();
  GlyphCache(const GlyphCache &) = delete;
  GlyphCache &operator=(const GlyphCache &) = delete;

  // The glyph of a code point, with its coverage image when asked; valid until the next call.
  const Glyph &Get(char32_t codePoint, bool withImage = false);
  const FontMetrics &Metrics() const { return metrics_; }
  float TextSize() const { return size_; }
  bool AntiAlias() const { return antiAlias_; }

 private:
  friend class Canvas;
  friend class Typeface;
  GlyphCache(Typeface &face, float size, bool antiAlias);
  // The cairo scaled font (cairo_scaled_font_t) of this size and anti-alias setting, made on
  // first use; null when cairo cannot make it.
  void *ScaledFont();
  Typeface &face_;
  void *ftSize_ = nullptr;
  void *scaledFont_ = nullptr;
  float size_;
  bool antiAlias_;
  FontMetrics metrics_;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

class Typeface {
 public:
  static std::shared_ptr<Typeface> MakeFromMemory(const void *data, size_t size);
  // Reads the whole stream; the typeface keeps its own copy of the bytes.
  static std::shared_ptr<Typeface> MakeFromStream(Stream &stream);
  static std::shared_ptr<Typeface> MakeFromFile(const char *path);
  // The typeface of paints that name none: set by the owner, else loaded once from the file
  // port under this name.
  static constexpr const char *kDefaultFontFile = "DroidSans.ttf";
  static std::shared_ptr<Typeface> Default();
  static void SetDefault(std::shared_ptr<Typeface> face);

  ~Typeface();
  Typeface(const Typeface &) = delete;
  Typeface &operator=(const Typeface &) = delete;

  std::string FamilyName() const;
  // The cache of this size (pixels) and anti-alias setting; sizes are kept in 1/64 px.
  GlyphCache &Cache(float size, bool antiAlias);

 private:
  friend class GlyphCache;
  Typeface() = default;
  // The cairo font face (cairo_font_face_t) over a FreeType face of its own, so that cairo's
  // size changes never touch the sizes of the glyph caches; made on first use.
  void *CairoFace();
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  void *face_ = nullptr;
  void *cairoFace_ = nullptr;
  std::map<std::pair<int32_t, bool>, std::unique_ptr<GlyphCache>> caches_;
};

}  // namespace vexo::gfx
