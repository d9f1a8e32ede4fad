#include "gfx/Canvas.h"
#include "gfx/Typeface.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace vexo::gfx {
namespace {

constexpr const char *kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> FontBytes() {
  std::ifstream f(kFontPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// FreeType loaded directly, as the reference for what the glyph cache reports.
class FreeTypeReference {
 public:
  FreeTypeReference(float size) {
    FT_Init_FreeType(&lib_);
    FT_New_Face(lib_, kFontPath, 0, &face_);
    FT_Set_Char_Size(face_, 0, (FT_F26Dot6)(size * 64), 72, 72);
  }
  ~FreeTypeReference() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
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
  EXPECT_EQ(&fromStream->Cache(18, true), &fromStream->Cache(18, true));
  EXPECT_NE(&fromStream->Cache(18, true), &fromStream->Cache(18, false));
}

TEST(TypefaceTest, AdvancesDeltasAndMetricsMatchFreeType) {
  auto face = Typeface::MakeFromFile(kFontPath);
  ASSERT_NE(face, nullptr);
  FreeTypeReference ref(18);
  GlyphCache &cache = face->Cache(18, true);
  int nonZeroDeltas = 0;
  for (char32_t c : std::u32string(U"AVWTaeoy.1 \u00e9")) {
    SCOPED_TRACE((uint32_t)c);
    const Glyph &g = cache.Get(c);
    FT_GlyphSlot s = ref.Load(c);
    EXPECT_EQ(g.advance, (int32_t)(s->advance.x * 1024));
    EXPECT_EQ(g.lsbDelta, s->lsb_delta);
    EXPECT_EQ(g.rsbDelta, s->rsb_delta);
    nonZeroDeltas += (g.lsbDelta != 0 || g.rsbDelta != 0);
  }
  EXPECT_GT(nonZeroDeltas, 0) << "light hinting reports side-bearing deltas";
  const FontMetrics &m = cache.Metrics();
  EXPECT_FLOAT_EQ(m.ascent, -ref.face_->size->metrics.ascender / 64.0f);
  EXPECT_FLOAT_EQ(m.descent, -ref.face_->size->metrics.descender / 64.0f);
  EXPECT_LT(m.ascent, 0);
  const FT_Size_Metrics &fm = ref.face_->size->metrics;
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
    sum += s->advance.x * 1024 + ((int64_t)((s->lsb_delta - previousRsb + 32) >> 6) << 16);
    previousRsb = s->rsb_delta;
  }
  EXPECT_FLOAT_EQ(p.MeasureText(text.data(), text.size()), sum / 65536.0f);
  EXPECT_EQ(AutoKernStep(0, 40), 1);
  EXPECT_EQ(AutoKernStep(40, 0), -1);
  EXPECT_EQ(AutoKernStep(10, 20), 0);
  const char16_t pair[] = {0xD83D, 0xDE00};  // one code point
  size_t i = 0;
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
    EXPECT_EQ(partial > 0, aa);
    EXPECT_EQ(b.PixelAt(2, 27), 0u) << "nothing below the descent of 'Hello'";
  }
}

TEST(TypefaceTest, DefaultTypefaceComesFromTheFilePort) {
  struct FontPort : FileIo {
    std::vector<uint8_t> bytes = FontBytes();
    size_t pos = 0;
    std::string opened;
    void *Open(const char *path) override {
      opened = path;
      return opened == Typeface::kDefaultFontFile ? this : nullptr;
    }
    size_t Read(void *, void *buffer, size_t size) override {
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
  Typeface::SetDefault(nullptr);
  SetFileIo(&port);
  auto face = Typeface::Default();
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
  MemoryStream memory(data, 10);
  FileStream file(path.c_str());
  ASSERT_TRUE(file.IsValid());
  for (Stream *s : {(Stream *)&memory, (Stream *)&file}) {
    char buf[8] = {};
    EXPECT_EQ(s->GetLength(), 10u);
    EXPECT_EQ(s->Skip(3), 3u);
    EXPECT_EQ(s->Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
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
