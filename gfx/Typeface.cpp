/*
 * Loads fonts through FreeType from private copies of their bytes and serves metrics, glyph
 * coverage and a matching cairo font for each size. A typeface makes its glyph caches on demand,
 * and they share its one FreeType face. That face has one active size at a time, so a cache
 * activates its own FT_Size before it loads a glyph. Caches refer back to their typeface and must
 * not outlive it.
 */
#include "gfx/Typeface.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cmath>
#include <cstring>

#include "gfx/FontLibrary.h"

namespace vexo::gfx {

namespace {

FT_Library Library() {
  static FT_Library library = MakeFontLibrary();
  return library;
}

std::shared_ptr<Typeface> &DefaultSlot() {
  static std::shared_ptr<Typeface> face;
  return face;
}

// The hinting target has to agree with the render mode that Get() picks from the same flag.
FT_Int32 LoadFlags(bool antiAlias) {
  return FT_LOAD_DEFAULT | (antiAlias ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
}

// What cairo's FreeType face owns: its face and the font bytes the face reads.
struct CairoFaceData {
  FT_Face face = nullptr;
  // FT_New_Memory_Face does not copy its input, so this shared reference keeps the bytes alive
  // when cairo holds the face longer than the Typeface lives.
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};

const cairo_user_data_key_t kCairoFaceDataKey{};

void DestroyCairoFaceData(void *data) {
  auto *d = (CairoFaceData *)data;
  // The face goes first, because deleting d may drop the last reference to the bytes it reads.
  FT_Done_Face(d->face);
  delete d;
}

}  // namespace

GlyphCache::GlyphCache(Typeface &face, float size, bool antiAlias) : face_(face), size_(size), antiAlias_(antiAlias) {
  FT_Face ft = (FT_Face)face.face_;
  FT_Size s = nullptr;
  // On failure ftSize_ stays null, and Get() then returns empty glyphs.
  if (FT_New_Size(ft, &s) != 0) return;
  ftSize_ = s;
  FT_Activate_Size(s);
  // The size is in 26.6 points, and at 72 dpi a point is a pixel: 12.5 px is passed as 800.
  if (FT_Set_Char_Size(ft, 0, (FT_F26Dot6)std::lround(size * 64), 72, 72) != 0) return;
  const FT_Size_Metrics &m = s->metrics;
  // FreeType measures upward, so the signs are flipped. An ascender of 704, a descender of -192
  // and a height of 960 give ascent -11, descent 3 and leading 1.
  metrics_.ascent = -(float)m.ascender / 64.0f;
  metrics_.descent = -(float)m.descender / 64.0f;
  metrics_.leading = (float)(m.height - (m.ascender - m.descender)) / 64.0f;
}

GlyphCache::~GlyphCache() {
  if (scaledFont_) cairo_scaled_font_destroy((cairo_scaled_font_t *)scaledFont_);
  if (ftSize_) FT_Done_Size((FT_Size)ftSize_);
}

// Glyphs drawn the way Get() renders their coverage: light hinting with grey levels, or
// monochrome; advances come from the cache, so cairo's metric hinting is off.
void *GlyphCache::ScaledFont() {
  if (scaledFont_) return scaledFont_;
  auto *face = (cairo_font_face_t *)face_.CairoFace();
  if (!face) return nullptr;
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, size_, size_);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antiAlias_ ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t *font = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
  cairo_font_options_destroy(options);
  // Cairo reports failure through an error object, not a null pointer. scaledFont_ is left null,
  // so the next call tries again.
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(font);
    return nullptr;
  }
  scaledFont_ = font;
  return scaledFont_;
}

const Glyph &GlyphCache::Get(char32_t codePoint, bool withImage) {
  auto it = glyphs_.find(codePoint);
  // An entry loaded for its advance alone does not satisfy an image request; it falls through and
  // is filled again in place.
  if (it != glyphs_.end() && (!withImage || it->second.hasImage)) return it->second;
  if (it == glyphs_.end()) {
    if (glyphs_.size() >= kMaxGlyphs) glyphs_.clear();
    it = glyphs_.emplace(codePoint, Glyph{}).first;
  }
  Glyph &g = it->second;
  FT_Face ft = (FT_Face)face_.face_;
  if (!ftSize_ || !ft) return g;
  FT_Activate_Size((FT_Size)ftSize_);
  g.index = FT_Get_Char_Index(ft, codePoint);
  if (FT_Load_Glyph(ft, g.index, LoadFlags(antiAlias_)) != 0) return g;
  FT_GlyphSlot slot = ft->glyph;
  // The factor adds ten fraction bits: 8 px is 512 in 26.6 and 524288 in 16.16.
  g.advance = (int32_t)(slot->advance.x * 1024);  // 26.6 to 16.16
  g.lsbDelta = (int32_t)slot->lsb_delta;
  g.rsbDelta = (int32_t)slot->rsb_delta;
  if (!withImage) return g;
  if (FT_Render_Glyph(slot, antiAlias_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap &bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = (int)bm.width;
  g.height = (int)bm.rows;
  g.coverage.assign((size_t)g.width * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    // The source pitch can differ from the width, while coverage is packed without padding, so
    // rows are converted one by one.
    const uint8_t *src = bm.buffer + (ptrdiff_t)y * bm.pitch;
    uint8_t *dst = g.coverage.data() + (size_t)y * g.width;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      // Eight pixels share a byte, leftmost in the high bit: x = 10 tests bit 0x20 of byte 1.
      for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else {
      std::memcpy(dst, src, (size_t)g.width);
    }
  }
  // Set last, so a failed load or render leaves it false and a later image request tries again.
  g.hasImage = true;
  return g;
}

std::shared_ptr<Typeface> Typeface::MakeFromMemory(const void *data, size_t size) {
  if (!data || size == 0 || !Library()) return nullptr;
  std::shared_ptr<Typeface> t(new Typeface());
  t->bytes_ = std::make_shared<const std::vector<uint8_t>>((const uint8_t *)data, (const uint8_t *)data + size);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), t->bytes_->data(), (FT_Long)t->bytes_->size(), 0, &face) != 0) return nullptr;
  t->face_ = face;
  return t;
}

std::shared_ptr<Typeface> Typeface::MakeFromStream(Stream &stream) {
  std::vector<uint8_t> bytes;
  if (!stream.ReadAll(&bytes)) return nullptr;
  return MakeFromMemory(bytes.data(), bytes.size());
}

std::shared_ptr<Typeface> Typeface::MakeFromFile(const char *path) {
  FileStream stream(path);
  if (!stream.IsValid()) return nullptr;
  return MakeFromStream(stream);
}

std::shared_ptr<Typeface> Typeface::Default() {
  std::shared_ptr<Typeface> &slot = DefaultSlot();
  // A failed load leaves the slot empty, so the next call tries the file again.
  if (!slot) slot = MakeFromFile(kDefaultFontFile);
  return slot;
}

void Typeface::SetDefault(std::shared_ptr<Typeface> face) { DefaultSlot() = std::move(face); }

Typeface::~Typeface() {
  // The caches go first: their FT_Size objects belong to face_, and FT_Done_Face would free them
  // before the caches do.
  caches_.clear();
  // cairo may keep the face a while for its font caches; the face keeps its own bytes.
  if (cairoFace_) cairo_font_face_destroy((cairo_font_face_t *)cairoFace_);
  if (face_) FT_Done_Face((FT_Face)face_);
}

void *Typeface::CairoFace() {
  if (cairoFace_) return cairoFace_;
  if (!bytes_ || !Library()) return nullptr;
  auto data = std::make_unique<CairoFaceData>();
  data->bytes = bytes_;
  if (FT_New_Memory_Face(Library(), data->bytes->data(), (FT_Long)data->bytes->size(), 0, &data->face) != 0)
    return nullptr;
  cairo_font_face_t *face = cairo_ft_font_face_create_for_ft_face(data->face, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kCairoFaceDataKey, data.get(), DestroyCairoFaceData) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(data->face);
    return nullptr;
  }
  data.release();  // the face frees it
  cairoFace_ = face;
  return cairoFace_;
}

std::string Typeface::FamilyName() const {
  FT_Face f = (FT_Face)face_;
  return f && f->family_name ? f->family_name : "";
}

GlyphCache &Typeface::Cache(float size, bool antiAlias) {
  // The cache is built from the rounded key, not the requested size, so 12.0 and 12.005 both give
  // 768 and share one cache whichever came first.
  auto key = std::make_pair((int32_t)std::lround(size * 64), antiAlias);
  auto &slot = caches_[key];
  if (!slot) slot.reset(new GlyphCache(*this, (float)key.first / 64.0f, antiAlias));
  return *slot;
}

}  // namespace vexo::gfx
