/*
 * Encodes small images with known pixels, decodes them through the gfx PNG and BMP decoders and
 * compares the result. PNG decoders come from a factory that first looks at the stream and returns
 * null for another format, while the BMP decoder is made without a stream and refuses inside
 * Decode. The same stream and decoder serve several Decode calls in one test, so a decode must not
 * depend on where the previous one stopped. Damaged input has to fail with a plain false.
 */
#include "gfx/ImageDecoder.h"
#include "gfx/ImageWriters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexo::gfx {
namespace {

using test::EncodeBmp;
using test::EncodePng;

// Builds a picture in which each pixel tells its position: red is 30 * x and green 40 * y. Column
// 0 is transparent, column 1 half transparent and the rest opaque. With 8 rows the last green,
// 280, wraps to 24, which is still distinct.
std::vector<uint8_t> Rgba(int w, int h) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t *p = &px[((size_t)y * w + x) * 4];
      p[0] = (uint8_t)(x * 30);
      p[1] = (uint8_t)(y * 40);
      p[2] = 200;
      p[3] = x == 0 ? 0 : x == 1 ? 128 : 255;
    }
  return px;
}

TEST(PngDecoderTest, DecodesRgbaToPremultipliedPixels) {
  auto png = EncodePng(6, 4, Rgba(6, 4));
  MemoryStream s(png.data(), png.size());
  auto decoder = MakePngDecoderFor(s);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetFormat(), ImageFormat::Png);
  Bitmap b;
  ASSERT_TRUE(decoder->Decode(s, b, DecodeMode::Pixels));
  EXPECT_EQ(b.Width(), 6);
  EXPECT_FALSE(b.IsOpaque());
  // Column 0 has alpha 0, so premultiplying must wipe out its blue of 200 too.
  EXPECT_EQ(b.PixelAt(0, 1), 0u);
  EXPECT_EQ(b.PixelAt(1, 2), Premultiply(ColorArgb(128, 30, 80, 200)));
  // An opaque pixel comes back unchanged: 5 * 30 = 150 and 3 * 40 = 120.
  EXPECT_EQ(b.ColorAt(5, 3), ColorArgb(255, 150, 120, 200));
}

TEST(PngDecoderTest, PaletteSampleSizeBoundsAndRefusals) {
  auto px = Rgba(8, 8);
  // All 64 pixels have different colours, so the palette gets 64 entries, each with its own alpha.
  auto png = EncodePng(8, 8, px, true);
  MemoryStream s(png.data(), png.size());
  auto decoder = MakePngDecoderFor(s);
  ASSERT_NE(decoder, nullptr);
  Bitmap bounds;
  // Bounds mode reports the size and allocates no pixels.
  ASSERT_TRUE(decoder->Decode(s, bounds, DecodeMode::Bounds));
  EXPECT_EQ(bounds.Width(), 8);
  EXPECT_FALSE(bounds.HasPixels());
  decoder->SetSampleSize(2);
  Bitmap half;
  ASSERT_TRUE(decoder->Decode(s, half, DecodeMode::Pixels));
  EXPECT_EQ(half.Width(), 4);
  EXPECT_EQ(half.Height(), 4);
  // Sampled pixel (0, 0) is source pixel (1, 1).
  EXPECT_EQ(half.PixelAt(0, 0), Premultiply(ColorArgb(128, 30, 40, 200)));

  MemoryStream bmp("BM", 2);
  EXPECT_EQ(MakePngDecoderFor(bmp), nullptr);
  // The first half still has the PNG signature, so a decoder is made and the failure comes from
  // Decode, which must leave no half-filled bitmap behind.
  png.resize(png.size() / 2);
  MemoryStream cut(png.data(), png.size());
  auto d2 = MakePngDecoderFor(cut);
  ASSERT_NE(d2, nullptr);
  Bitmap b;
  EXPECT_FALSE(d2->Decode(cut, b, DecodeMode::Pixels));
  EXPECT_FALSE(b.HasPixels());
}

TEST(BmpDecoderTest, DepthsTable) {
  std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Each case starts with a black and then a red pixel, so the same two colour checks fit every
  // depth. The 24-bit samples are in B, G, R order.
  struct Case {
    int bpp;
    std::vector<uint8_t> pixels;  // 3 x 2
    std::vector<uint32_t> palette;
  } cases[] = {
      {1, {0, 1, 1, 1, 0, 0}, {0x000000, 0xFF0000}},
      {4, {0, 1, 2, 3, 2, 1}, palette},
      {8, {0, 1, 2, 3, 2, 1}, palette},
      {24, {0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.bpp);
    auto file = EncodeBmp(3, 2, k.bpp, k.pixels, k.palette);
    MemoryStream s(file.data(), file.size());
    Bitmap b;
    ASSERT_TRUE(MakeBmpDecoder()->Decode(s, b, DecodeMode::Pixels));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_TRUE(b.IsOpaque());
    EXPECT_EQ(b.ColorAt(0, 0), 0xFF000000u);
    EXPECT_EQ(b.ColorAt(1, 0), 0xFFFF0000u);
  }
}

TEST(BmpDecoderTest, TopDownRowsAndRefusals) {
  auto file = EncodeBmp(2, 2, 24, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0});
  // Negative height: rows stored top to bottom, so the first stored row is the top one.
  int32_t h = -2;
  // Offset 22 is the height field. The encoder stored the green row first, so reading top-down
  // puts green at the top.
  std::memcpy(&file[22], &h, 4);
  MemoryStream s(file.data(), file.size());
  Bitmap b;
  ASSERT_TRUE(MakeBmpDecoder()->Decode(s, b, DecodeMode::Pixels));
  EXPECT_EQ(b.ColorAt(0, 0), 0xFF00FF00u);

  // Returns Decode's own result, so true means the file was accepted. It takes a copy, and its
  // stream and bitmap end with the call.
  auto bad = [](std::vector<uint8_t> f) {
    MemoryStream st(f.data(), f.size());
    Bitmap out;
    return MakeBmpDecoder()->Decode(st, out, DecodeMode::Pixels);
  };
  auto good = EncodeBmp(4, 4, 8, std::vector<uint8_t>(16, 1), {0, 0xFFFFFF});
  // The unchanged file must decode; otherwise the refusals below would prove nothing about the
  // bytes they edit.
  EXPECT_TRUE(bad(good));
  auto truncated = good;
  truncated.resize(truncated.size() - 1);
  EXPECT_FALSE(bad(truncated));
  auto compressed = good;
  compressed[30] = 1;
  EXPECT_FALSE(bad(compressed));
  auto notBmp = good;
  notBmp[0] = 'X';
  EXPECT_FALSE(bad(notBmp));
  auto huge = good;
  // Byte 21 is the high byte of the width, which becomes 0x7F000004 and can't match the few bytes
  // of pixel data.
  huge[21] = 0x7F;
  EXPECT_FALSE(bad(huge));
}

}  // namespace
}  // namespace vexo::gfx
