/*
 * Text handling is checked against independent references: FreeType loaded directly for advances,
 * side-bearing deltas and metrics, and a plain compositor for the pixels that Canvas draws. A
 * Paint's typeface, size and anti-alias flag lead to a GlyphCache, whose glyphs supply advances
 * and coverage. Pen positions are summed in 16.16 fixed point, and the kerning step before a glyph
 * needs the right delta of the one before it, so glyphs must be taken in text order. The default
 * typeface and the file port are global state, which the test that sets them resets to null.
 * Memory and file streams are covered at the end.
 */
#include "gfx/Canvas.h"
#include "gfx/Typeface.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace vexo::gfx {
namespace {

constexpr const char *kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened gives an empty vector, because the stream iterator then starts at
// its end.
std::vector<uint8_t> FontBytes() {
  std::ifstream f(kFontPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// FreeType loaded directly, as the reference for what the glyph cache reports.
class FreeTypeReference {
 public:
  // At 72 dpi a point is a pixel, and FreeType takes sizes in 1/64 units: 18 becomes 1152. A width
  // of 0 means the same as the height.
  FreeTypeReference(float size) {
    FT_Init_FreeType(&lib_);
    FT_New_Face(lib_, kFontPath, 0, &face_);
    FT_Set_Char_Size(face_, 0, (FT_F26Dot6)(size * 64), 72, 72);
  }
  ~FreeTypeReference() {
    // The face belongs to the library, so it has to go first.
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  // The slot belongs to the face and is overwritten by the next Load, so its values must be read
  // before another character is loaded. The light target has to match the hinting behind the glyph
  // cache, or advances and deltas would differ.
  FT_GlyphSlot Load(char32_t c) {
    FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    return face_->glyph;
  }
  FT_Face face_ = nullptr;

 private:
  FT_Library lib_ = nullptr;
};

TEST(TypefaceTest, LoadsFromMemoryStreamAndFile) {
  std::vector<uint8_t> bytes = FontBytes();
  ASSERT_FALSE(bytes.empty());
  MemoryStream stream(bytes.data(), bytes.size());
  auto fromStream = Typeface::MakeFromStream(stream);
  ASSERT_NE(fromStream, nullptr);
  EXPECT_EQ(fromStream->FamilyName(), "DejaVu Sans");
  EXPECT_NE(Typeface::MakeFromFile(kFontPath), nullptr);
  EXPECT_EQ(Typeface::MakeFromMemory("not a font", 10), nullptr);
  // Addresses are compared: the same size and flag must give the very same cache, a different flag
  // a separate one.
  EXPECT_EQ(&fromStream->Cache(18, true), &fromStream->Cache(18, true));
  EXPECT_NE(&fromStream->Cache(18, true), &fromStream->Cache(18, false));
}

TEST(TypefaceTest, AdvancesDeltasAndMetricsMatchFreeType) {
  auto face = Typeface::MakeFromFile(kFontPath);
  ASSERT_NE(face, nullptr);
  FreeTypeReference ref(18);
  GlyphCache &cache = face->Cache(18, true);
  // Counted so that the delta checks cannot pass merely by comparing zeros with zeros.
  int nonZeroDeltas = 0;
  for (char32_t c : std::u32string(U"AVWTaeoy.1 \u00e9")) {
    SCOPED_TRACE((uint32_t)c);
    const Glyph &g = cache.Get(c);
    FT_GlyphSlot s = ref.Load(c);
    // FreeType's advance is in 1/64 pixel and the cache's in 1/65536, a factor of 1024. An advance
    // of 11 pixels is 704 in the first and 720896 in the second.
    EXPECT_EQ(g.advance, (int32_t)(s->advance.x * 1024));
    EXPECT_EQ(g.lsbDelta, s->lsb_delta);
    EXPECT_EQ(g.rsbDelta, s->rsb_delta);
    nonZeroDeltas += (g.lsbDelta != 0 || g.rsbDelta != 0);
  }
  EXPECT_GT(nonZeroDeltas, 0) << "light hinting reports side-bearing deltas";
  const FontMetrics &m = cache.Metrics();
  // FreeType counts upwards from the baseline and FontMetrics downwards, hence the changed signs:
  // ascent comes out negative and descent positive.
  EXPECT_FLOAT_EQ(m.ascent, -ref.face_->size->metrics.ascender / 64.0f);
  EXPECT_FLOAT_EQ(m.descent, -ref.face_->size->metrics.descender / 64.0f);
  EXPECT_LT(m.ascent, 0);
  const FT_Size_Metrics &fm = ref.face_->size->metrics;
  // What remains of the line height once ascent and descent are taken out.
  EXPECT_FLOAT_EQ(m.leading, (fm.height - (fm.ascender - fm.descender)) / 64.0f);
}

TEST(TypefaceTest, MeasureTextAppliesAutoKerning) {
  auto face = Typeface::MakeFromFile(kFontPath);
  Paint p;
  p.SetTypeface(face);
  p.SetTextSize(18);
  p.SetAntiAlias(true);
  FreeTypeReference ref(18);
  const std::u16string text = u"AVAWAY Type";
  int64_t sum = 0;
  FT_Pos previousRsb = 0;
  for (char16_t c : text) {
    FT_GlyphSlot s = ref.Load(c);
    // The difference of the deltas, in 1/64 pixel, is rounded to whole pixels and then moved to
    // 16.16. A difference of 40 gives (40 + 32) >> 6 = 1, -40 gives -8 >> 6 = -1, and 10 gives 0.
    sum += s->advance.x * 1024 + ((int64_t)((s->lsb_delta - previousRsb + 32) >> 6) << 16);
    previousRsb = s->rsb_delta;
  }
  EXPECT_FLOAT_EQ(p.MeasureText(text.data(), text.size()), sum / 65536.0f);
  EXPECT_EQ(AutoKernStep(0, 40), 1);
  EXPECT_EQ(AutoKernStep(40, 0), -1);
  EXPECT_EQ(AutoKernStep(10, 20), 0);
  const char16_t pair[] = {0xD83D, 0xDE00};  // one code point
  size_t i = 0;
  // The surrogates combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the index moves on by
  // both units.
  EXPECT_EQ(NextCodePoint(pair, 2, &i), 0x1F600u);
  EXPECT_EQ(i, 2u);
}

TEST(TypefaceTest, DrawTextAntiAliasedAndNot) {
  auto face = Typeface::MakeFromFile(kFontPath);
  for (bool aa : {true, false}) {
    SCOPED_TRACE(aa);
    Bitmap b;
    ASSERT_TRUE(b.Allocate(80, 30));
    Canvas c(b);
    Paint p;
    p.SetTypeface(face);
    p.SetTextSize(20);
    p.SetAntiAlias(aa);
    p.SetColor(0xFFFFFFFF);
    c.DrawText(u"Hello", 5, 2, 22, p);
    int covered = 0, partial = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) {
        uint32_t a = ColorA(b.PixelAt(x, y));
        covered += a > 0;
        partial += a > 0 && a < 255;
      }
    EXPECT_GT(covered, 40);
    // Without anti-aliasing a pixel is either fully inked or empty, so partial must stay 0; with
    // it, glyph edges must give some values in between.
    EXPECT_EQ(partial > 0, aa);
    EXPECT_EQ(b.PixelAt(2, 27), 0u) << "nothing below the descent of 'Hello'";
  }
}

// A surface is cleared and composited over its canvas's drawn bounds only: every pixel a run
// inks must lie inside them, and they follow the glyphs rather than the line box.
TEST(TypefaceTest, DrawnBoundsHoldEveryPixelARunInks) {
  auto face = Typeface::MakeFromFile(kFontPath);
  struct Case {
    std::u16string text;
    float size;
    bool aa;
    float x, y;
  };
  // The cases mix descenders, an accent above a capital, an underscore, monochrome drawing and
  // fractional positions, since these push ink towards the edges of the bounds.
  const Case cases[] = {
      {u"Hello", 20, true, 2, 40},       {u"gjpqy|", 31, true, 5.5f, 60},
      {u"\u00c5W_", 12, false, 0, 20},   {u"Point 1 (\u00b0C)", 17, true, 1.25f, 33.5f},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE((int)k.size);
    Bitmap b;
    ASSERT_TRUE(b.Allocate(220, 90));
    Canvas c(b);
    Paint p;
    p.SetTypeface(face);
    p.SetTextSize(k.size);
    p.SetAntiAlias(k.aa);
    p.SetColor(0xFFFFFFFF);
    // The bounds must come back in bitmap coordinates with this offset included, because the loop
    // compares them with bitmap pixels directly.
    c.Translate(3, 4);
    c.DrawText(k.text.data(), k.text.size(), k.x, k.y, p);
    const Rect drawn = c.GetDrawnBounds();
    ASSERT_FALSE(drawn.IsEmpty());
    int inked = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        if (ColorA(b.PixelAt(x, y)) == 0) continue;
        ++inked;
        // left and top are inside the bounds, right and bottom are not.
        ASSERT_TRUE(drawn.left <= x && x < drawn.right && drawn.top <= y && y < drawn.bottom) << x << ", " << y;
      }
    EXPECT_GT(inked, 0);
    EXPECT_LT(drawn.Height(), k.size * 2);  // the line box padded by the size would be over 3 sizes
  }
  // Blanks ink nothing and touch nothing.
  Bitmap b;
  ASSERT_TRUE(b.Allocate(60, 30));
  Canvas c(b);
  Paint p;
  p.SetTypeface(face);
  p.SetTextSize(20);
  c.DrawText(u"   ", 3, 2, 22, p);
  EXPECT_TRUE(c.GetDrawnBounds().IsEmpty());
}

// Text drawn the way the canvas drew it before glyphs went through cairo's scaled fonts: each
// glyph's coverage from the glyph cache laid over the background at the whole-pixel pen
// position (advance plus automatic kerning step), in the paint's opaque colour.
Bitmap ReferenceText(const std::u16string &text, float x, float y, const Paint &paint, Color background, int width,
                     int height) {
  Bitmap b;
  b.Allocate(width, height);
  b.Erase(background);
  GlyphCache &cache = *paint.AttachGlyphCache();
  const Color ink = paint.GetColor();
  // Kept in 16.16 so that fractions of advances add up over the run: x = 3 becomes 196608.
  int64_t pen = (int64_t)std::lround(x * 65536.0f);
  int32_t previousRsb = 0;
  const int baseline = (int)std::lround(y);
  for (size_t i = 0; i < text.size();) {
    const Glyph &g = cache.Get(NextCodePoint(text.data(), text.size(), &i), true);
    // The step is added before the glyph is placed, so it moves this glyph as well as those after
    // it.
    pen += (int64_t)AutoKernStep(previousRsb, g.lsbDelta) << 16;
    previousRsb = g.rsbDelta;
    // Half a pixel is added to round to the nearest: a pen at 3.5 is 229376, and (229376 + 32768)
    // >> 16 = 4. The glyph's top is counted upwards from the baseline, hence the subtraction.
    const int gx = (int)((pen + 0x8000) >> 16) + g.left, gy = baseline - g.top;
    for (int r = 0; r < g.height; ++r)
      for (int c = 0; c < g.width; ++c) {
        const int px = gx + c, py = gy + r;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const double cov = g.coverage[(size_t)r * g.width + c] / 255.0;
        uint32_t *dst = b.Row(py) + px;
        // The result is opaque, which is right only over an opaque background.
        uint32_t out = 0xFF000000;
        for (int shift : {0, 8, 16}) {
          // White ink at coverage 128 over a channel of 0x10 gives 128 + 16 * 0.498, rounded to
          // 136. The destination is read back, so where glyphs overlap the later one is laid over
          // the earlier.
          double v = ((ink >> shift) & 0xFF) * cov + ((*dst >> shift) & 0xFF) * (1 - cov);
          out |= (uint32_t)std::lround(v) << shift;
        }
        *dst = out;
      }
    pen += g.advance;
  }
  return b;
}

// A line of each script the board's fonts cover, drawn by the canvas, matches the reference to
// within one level per channel. (None of them holds Hangul, so there is no Korean line.)
TEST(TypefaceTest, GlyphDrawingMatchesCoverageReferenceTable) {
  const char *kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const char *kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  const char *kCjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  struct Case {
    const char *script;
    const char *font;
    std::u16string text;
    float size;
    bool antiAlias;
  } cases[] = {
      {"Latin (en, fr, de, es)", kSans, u"Avanc\u00e9 \u2014 Gr\u00f6\u00dfe, \u00bfA\u00f1o? WAVE Type 1.25 GHz", 18, true},
      {"Latin, monochrome", kSans, u"Boot Priority: USB Drive (UEFI)", 18, false},
      {"Latin, bold", kBold, u"Advanced Mode  F7 | Exit", 20, true},
      {"Cyrillic (ru)", kSans, u"\u0414\u043e\u043f\u043e\u043b\u043d\u0438\u0442\u0435\u043b\u044c\u043d\u043e", 18, true},
      {"Han, traditional (zh-cht)", kCjk, u"\u9032\u968e\u8a2d\u5b9a \u958b\u6a5f", 18, true},
      {"Han, simplified (chs)", kCjk, u"\u9ad8\u7ea7\u8bbe\u7f6e \u542f\u52a8", 18, true},
      {"Japanese kana and kanji (ja)", kCjk, u"\u8a73\u7d30\u8a2d\u5b9a \u30d6\u30fc\u30c8\u3059\u308b", 18, true},
  };
  constexpr Color kBackground = 0xFF102040;
  constexpr int kWidth = 460, kHeight = 32;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.script);
    auto face = Typeface::MakeFromFile(k.font);
    ASSERT_NE(face, nullptr);
    Paint p;
    p.SetTypeface(face);
    p.SetTextSize(k.size);
    p.SetAntiAlias(k.antiAlias);
    p.SetColor(0xFFFFFFFF);
    for (size_t i = 0; i < k.text.size();) {
      const char32_t c = NextCodePoint(k.text.data(), k.text.size(), &i);
      // Index 0 is the font's missing-glyph box. Both pictures would show the same box, so without
      // this check a script the font lacks would still appear to match.
      EXPECT_NE(p.AttachGlyphCache()->Get(c).index, 0u) << "U+" << std::hex << (uint32_t)c << " is in the font";
    }
    Bitmap drawn;
    ASSERT_TRUE(drawn.Allocate(kWidth, kHeight));
    drawn.Erase(kBackground);
    Canvas(drawn).DrawText(k.text.data(), k.text.size(), 3, 23, p);
    Bitmap expected = ReferenceText(k.text, 3, 23, p, kBackground, kWidth, kHeight);
    int inked = 0, worst = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t a = drawn.PixelAt(x, y), b = expected.PixelAt(x, y);
        // Counts pixels of the reference that differ from the background, so that two blank
        // pictures cannot pass as a match.
        inked += b != Premultiply(kBackground);
        for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)));
      }
    EXPECT_GT(inked, 100) << "the line was drawn";
    EXPECT_LE(worst, 1);
  }
}

TEST(TypefaceTest, DefaultTypefaceComesFromTheFilePort) {
  // Serves the font from memory in place of a file and records the path it was asked for. The
  // object is its own handle, and Open refuses other paths with null.
  struct FontPort : FileIo {
    std::vector<uint8_t> bytes = FontBytes();
    size_t pos = 0;
    std::string opened;
    void *Open(const char *path) override {
      opened = path;
      return opened == Typeface::kDefaultFontFile ? this : nullptr;
    }
    size_t Read(void *, void *buffer, size_t size) override {
      // A read that would run past the end delivers nothing, not a shorter piece.
      if (pos + size > bytes.size()) return 0;
      std::memcpy(buffer, bytes.data() + pos, size);
      pos += size;
      return size;
    }
    bool Seek(void *, int64_t offset, int origin) override {
      pos = origin == 0 ? (size_t)offset : pos + (size_t)offset;
      return true;
    }
    size_t Length(void *) override { return bytes.size(); }
    void Close(void *) override {}
  } port;
  // Drops a default typeface left by earlier code; with one in place, Default would have no reason
  // to open a file.
  Typeface::SetDefault(nullptr);
  SetFileIo(&port);
  auto face = Typeface::Default();
  // port is a local object, so it is taken out before an assertion can end the test and leave the
  // global pointing at it.
  SetFileIo(nullptr);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(port.opened, Typeface::kDefaultFontFile);
  Paint p;  // no typeface of its own
  EXPECT_GT(p.MeasureText(u"abc", 3), 10.0f);
  Typeface::SetDefault(nullptr);
}

TEST(StreamTest, MemoryAndFileStreamsReadSkipRewind) {
  const char data[] = "0123456789";
  std::string path = ::testing::TempDir() + "vexo_stream_test.bin";
  { std::ofstream(path, std::ios::binary).write(data, 10); }
  // The length of 10 leaves out the string's terminating null.
  MemoryStream memory(data, 10);
  FileStream file(path.c_str());
  ASSERT_TRUE(file.IsValid());
  for (Stream *s : {(Stream *)&memory, (Stream *)&file}) {
    char buf[8] = {};
    EXPECT_EQ(s->GetLength(), 10u);
    EXPECT_EQ(s->Skip(3), 3u);
    EXPECT_EQ(s->Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // Skipping 3 and reading 4 leaves the position at 7, so 3 of the 8 requested bytes remain.
    EXPECT_EQ(s->Read(buf, 8), 3u) << "a read stops at the end";
    EXPECT_TRUE(s->AtEnd());
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], '0');
  }
  EXPECT_FALSE(FileStream("/nonexistent/file").IsValid());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vexo::gfx
