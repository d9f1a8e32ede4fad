/*
 * Pictures made in code are encoded by libjpeg, decoded both by libjpeg and by the toolkit, and
 * compared channel by channel within tolerances. The toolkit has two ways in: JpegDecode, which
 * yields blt pixels, and JpegImageDecoder, which fills a gfx::Bitmap from a stream. The usual path
 * is EncodeJpeg, DecodeToBlt, then Compare against DecodeJpegOracle; the refusal tests instead
 * expect EFI_UNSUPPORTED from the first way and false from the second. The fixture's pool must
 * have nothing outstanding when a test ends, so a decode's buffer has to be freed within the test.
 * The colour conversion and the one-dimensional transform are also called directly.
 */
#include "toolkit/decoders/ImageDecoderFactory.h"
#include "toolkit/decoders/JpegDecode.h"
#include "toolkit/decoders/JpegDecoder.h"
#include "toolkit/decoders/JpegImageDecoder.h"

#include "gfx/FakePool.h"
#include "gfx/ImageWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexo::toolkit {
namespace {

using test::EncodeJpeg;
using test::JpegOptions;

// Mean, largest and mean squared difference per channel between a decoded picture (at(x, y)
// gives R << 16 | G << 8 | B) and libjpeg's.
struct Difference {
  double mean = 0;
  int max = 0;
  // Zero means identical pictures, for which Psnr returns 99 rather than dividing by zero. A mean
  // square of 2 gives 10 * log10(65025 / 2), about 45.1 dB.
  double meanSquare = 0;
  // Peak signal-to-noise ratio in dB.
  double Psnr() const { return meanSquare == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / meanSquare); }
};

// The loops follow the oracle's size, so at must be able to answer for each of those positions.
// The oracle needs at least one pixel, because the sums are divided by the sample count.
template <class PixelAt>
Difference Compare(const test::RgbImage &oracle, PixelAt at) {
  Difference d;
  double sum = 0, squares = 0;
  for (int y = 0; y < oracle.height; ++y)
    for (int x = 0; x < oracle.width; ++x) {
      // Oracle rows carry no padding: in a picture 100 wide, pixel (2, 1) starts at byte (100 + 2)
      // * 3 = 306.
      const uint8_t *o = &oracle.rgb[((size_t)y * oracle.width + x) * 3];
      uint32_t rgb = at(x, y);
      int got[3] = {(int)(rgb >> 16) & 0xFF, (int)(rgb >> 8) & 0xFF, (int)rgb & 0xFF};
      for (int c = 0; c < 3; ++c) {
        int e = std::abs(got[c] - o[c]);
        sum += e;
        squares += (double)e * e;
        d.max = std::max(d.max, e);
      }
    }
  // The three channels count as separate samples. In a 1 x 1 picture an error of 6 in one channel
  // gives mean 2, max 6 and mean square 12.
  const double samples = 3.0 * oracle.width * oracle.height;
  d.mean = sum / samples;
  d.meanSquare = squares / samples;
  return d;
}

class JpegDecodeTest : public ::testing::Test {
 protected:
  // Runs once the test body's locals are gone, so a block that is still outstanding here has been
  // leaked, by a refused decode as much as by a successful one.
  void TearDown() override { EXPECT_EQ(pool_.Outstanding(), 0u); }
  test::FakePool pool_;
};

// Holds a copy of the pixels, so it stays usable after the pool block is freed. size is in bytes,
// stride in pixels: pixel (x, y) is at y * stride + x.
struct BlitResult {
  EFI_STATUS status;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
  UINTN size = 0, height = 0, width = 0, stride = 0;
};

// Hands JpegDecode a null buffer pointer, which makes it supply the buffer itself. If blt is still
// null afterwards, pixels stays empty, and RefusedFilesTable relies on that.
BlitResult DecodeToBlt(const std::vector<uint8_t> &jpeg) {
  BlitResult r;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = nullptr;
  r.status = JpegDecode(jpeg.data(), jpeg.size(), &blt, &r.size, &r.height, &r.width, &r.stride);
  if (blt) {
    // A blt pixel takes 4 bytes, so a compacted 100 x 75 picture has 30000 / 4 = 7500 pixels.
    r.pixels.assign(blt, blt + r.size / 4);
    gBS->FreePool(blt);
  }
  return r;
}

// Sizes that are no multiple of the coding unit leave partial units at the right and bottom edges.
// At 4:4:4 the unit is 8 x 8, so 37 x 21 is coded as 40 x 24; at 4:2:0 it is 16 x 16, so 100 x 75
// is coded as 112 x 80.
TEST_F(JpegDecodeTest, BaselineSamplingsMatchLibjpegTable) {
  struct Case {
    const char *name;
    int width, height, lumaH, lumaV, restartRows;
  } cases[] = {
      {"4:4:4", 48, 32, 1, 1, 0},
      {"4:4:4 odd size", 37, 21, 1, 1, 0},
      {"4:2:0 100 x 75", 100, 75, 2, 2, 0},
      {"4:2:0 with restart interval", 64, 48, 2, 2, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    JpegOptions o;
    o.lumaH = k.lumaH;
    o.lumaV = k.lumaV;
    o.restartRows = k.restartRows;
    auto jpeg = EncodeJpeg(test::MakeTestPicture(k.width, k.height), o);
    auto oracle = test::DecodeJpegOracle(jpeg);
    BlitResult r = DecodeToBlt(jpeg);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    EXPECT_EQ(r.width, (UINTN)k.width);
    EXPECT_EQ(r.height, (UINTN)k.height);
    EXPECT_EQ(r.stride, (UINTN)k.width);
    // Of the table's widths, 37 and 100 get here, while 48 and 64 are multiples of 16. For 37 x 21
    // the size must be 3108 bytes, not the 3840 of the padded 40 x 24.
    if (k.width % 16) {
      EXPECT_EQ(r.size, (UINTN)k.width * k.height * 4) << "compacted";
    }
    Difference d = Compare(oracle, [&](int x, int y) {
      const auto &p = r.pixels[(size_t)y * r.stride + x];
      return (uint32_t)(p.Red << 16 | p.Green << 8 | p.Blue);
    });
    // Both bounds are needed. One 8 x 8 block that is off by 60 in a 100 x 75 picture moves the
    // mean by just 64 * 60 / 7500, about 0.5, but it breaks the limit on the largest difference.
    EXPECT_LT(d.mean, 2.5);
    EXPECT_LE(d.max, 16);
  }
}

// PSNR against libjpeg-turbo on the bench's kind of picture, per quality and sampling. The
// floors are the figures of the truncating transform and colour conversion; the rounding ones
// now in use give about 44.5 dB.
TEST_F(JpegDecodeTest, PsnrAgainstLibjpegTable) {
  // A floor in dB is a ceiling on the mean squared difference: 39.1 dB allows about 65025 /
  // 10^3.91 = 8.0.
  struct Case {
    int quality, lumaH, lumaV;
    double floor;
  } cases[] = {
      {50, 2, 2, 39.9}, {75, 2, 2, 39.8}, {90, 2, 2, 39.4}, {98, 2, 2, 39.1},
      {50, 1, 1, 40.1}, {75, 1, 1, 40.0}, {90, 1, 1, 39.4}, {98, 1, 1, 39.1},
  };
  for (const Case &k : cases) {
    JpegOptions o;
    o.quality = k.quality;
    o.lumaH = k.lumaH;
    o.lumaV = k.lumaV;
    auto jpeg = EncodeJpeg(test::MakeTestPicture(256, 192), o);
    BlitResult r = DecodeToBlt(jpeg);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    double psnr = Compare(test::DecodeJpegOracle(jpeg), [&](int x, int y) {
                    const auto &p = r.pixels[(size_t)y * r.stride + x];
                    return (uint32_t)(p.Red << 16 | p.Green << 8 | p.Blue);
                  }).Psnr();
    // Printed on success too, so a drop that stays above the floor can still be seen.
    std::printf("quality %d, %s: PSNR %.2f dB\n", k.quality, k.lumaH == 2 ? "4:2:0" : "4:4:4", psnr);
    EXPECT_GE(psnr, k.floor) << "quality " << k.quality << " luma " << k.lumaH << "x" << k.lumaV;
  }
}

// Offset of the first segment with the marker byte, walking from SOI (0 when there is none).
size_t FindSegment(const std::vector<uint8_t> &jpeg, uint8_t marker) {
  // A segment is two marker bytes and a length that counts its own two bytes. A first segment of
  // length 16 at offset 2 therefore puts the next at 2 + 2 + 16 = 20. The bound of 4 keeps the
  // length bytes readable.
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    // Compressed data follows the SOS header without a length, so the walk can be relied on up to
    // the first SOS and not beyond it.
    if (jpeg[at] != 0xFF) return 0;
    if (jpeg[at + 1] == marker) return at;
    at += 2 + (size_t)(jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  return 0;
}

// Frames and scans that name other table slots than 0, 1, 1 decode as libjpeg decodes them,
// through both builds of the decoder.
TEST_F(JpegDecodeTest, TableSelectorsAreHonouredTable) {
  struct Case {
    const char *name;
    int quant[3], huffman[3], ids[3];
    int lumaH;
  } cases[] = {
      {"swapped quantisation and Huffman slots", {1, 0, 0}, {1, 0, 0}, {-1, -1, -1}, 2},
      {"three quantisation tables", {0, 1, 2}, {-1, -1, -1}, {-1, -1, -1}, 2},
      {"three quantisation tables, 4:4:4", {2, 0, 1}, {-1, -1, -1}, {-1, -1, -1}, 1},
      {"Huffman slots 1, 1, 0 and own component ids", {-1, -1, -1}, {1, 1, 0}, {7, 3, 9}, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    JpegOptions o;
    // One number sets both directions: 2 gives 4:2:0 and 1 gives 4:4:4.
    o.lumaH = o.lumaV = k.lumaH;
    for (int i = 0; i < 3; ++i) {
      o.quantSlot[i] = k.quant[i];
      o.huffmanSlot[i] = k.huffman[i];
      o.componentId[i] = k.ids[i];
    }
    auto jpeg = EncodeJpeg(test::MakeTestPicture(100, 75), o);
    auto oracle = test::DecodeJpegOracle(jpeg);
    BlitResult r = DecodeToBlt(jpeg);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    Difference d = Compare(oracle, [&](int x, int y) {
      const auto &p = r.pixels[(size_t)y * r.stride + x];
      return (uint32_t)(p.Red << 16 | p.Green << 8 | p.Blue);
    });
    EXPECT_LT(d.mean, 2.0);  // a wrong table is off by tens of levels
    EXPECT_LE(d.max, 12);
    gfx::MemoryStream s(jpeg.data(), jpeg.size());
    gfx::Bitmap b;
    ASSERT_TRUE(JpegImageDecoder().Decode(s, b, gfx::DecodeMode::Pixels));
    EXPECT_LT(Compare(oracle, [&](int x, int y) { return b.ColorAt(x, y) & 0xFFFFFF; }).mean, 2.0);
  }
}

// A selector outside the four slots, a slot no table was defined for, or a scan component the
// frame does not have is refused, never drawn with some other table.
TEST_F(JpegDecodeTest, BadSelectorsAreRefusedTable) {
  // With default options this file uses quantisation and Huffman slots 0 and 1, which leaves slots
  // 2 and 3 undefined for the cases below.
  const auto jpeg = EncodeJpeg(test::MakeTestPicture(32, 32), {});
  const size_t sof = FindSegment(jpeg, 0xC0), sos = FindSegment(jpeg, 0xDA);
  ASSERT_NE(sof, 0u);
  ASSERT_NE(sos, 0u);
  // Frame component i at sof + 10 + 3i (id, sampling, quantisation slot); scan component i
  // at sos + 5 + 2i (id, DC << 4 | AC).
  struct Case {
    const char *name;
    // Offset of the byte to replace. For example, sof + 15 is 10 + 3 * 1 + 2, the quantisation
    // slot of component 1, and sos + 8 is 5 + 2 * 1 + 1, the table byte of scan component 1, where
    // 0x15 asks for DC slot 1 and AC slot 5.
    size_t at;
    uint8_t value;
  } cases[] = {
      {"quantisation slot 4", sof + 12, 4},
      {"quantisation slot 3 never defined", sof + 15, 3},
      {"DC slot 2 never defined", sos + 6, 0x20},
      {"AC slot 5", sos + 8, 0x15},
      {"scan names a component the frame lacks", sos + 7, 0x42},
      {"two frame components share an id", sof + 13, jpeg[sof + 10]},
  };
  std::vector<std::vector<uint8_t>> files;
  for (const Case &k : cases) {
    // Every patched file starts from the valid one and differs in a single byte, so a refusal can
    // be put down to that byte.
    files.push_back(jpeg);
    files.back()[k.at] = k.value;
  }
  // libjpeg writes Huffman slot 2 into an extended-sequential frame, which is not baseline.
  JpegOptions slot2;
  slot2.huffmanSlot[2] = 2;
  files.push_back(EncodeJpeg(test::MakeTestPicture(32, 32), slot2));
  for (size_t i = 0; i < files.size(); ++i) {
    // The file with Huffman slot 2 was added behind the patched ones, so its index lies past the
    // end of cases and it needs its own name.
    SCOPED_TRACE(i < std::size(cases) ? cases[i].name : "Huffman slot 2");
    BlitResult r = DecodeToBlt(files[i]);
    EXPECT_EQ(r.status, EFI_UNSUPPORTED);
    gfx::MemoryStream s(files[i].data(), files[i].size());
    gfx::Bitmap b;
    EXPECT_FALSE(JpegImageDecoder().Decode(s, b, gfx::DecodeMode::Pixels));
  }
}

// With 4:2:0 the decoder works in the padded 112 x 80 layout and then closes the rows up to 100 x
// 75, so the buffer must be larger than the finished picture.
TEST_F(JpegDecodeTest, CallerBufferIsSizedCheckedAndCompactedInPlace) {
  auto jpeg = EncodeJpeg(test::MakeTestPicture(100, 75), {95, 2, 2});
  BlitResult reference = DecodeToBlt(jpeg);
  ASSERT_EQ(reference.status, EFI_SUCCESS);

  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> mine(112 * 80);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = mine.data();
  // One pixel short: 35840 - 4 = 35836 bytes.
  UINTN size = mine.size() * 4 - 4, h = 0, w = 0, stride = 0;
  EXPECT_EQ(JpegDecode(jpeg.data(), jpeg.size(), &blt, &size, &h, &w, &stride), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 112u * 80 * 4) << "the padded size is needed";
  // The refused call left the needed 35840 in size, which is also what mine holds, so the same
  // variables can be passed again.
  ASSERT_EQ(JpegDecode(jpeg.data(), jpeg.size(), &blt, &size, &h, &w, &stride), EFI_SUCCESS);
  EXPECT_EQ(blt, mine.data()) << "the caller's buffer is kept";
  EXPECT_EQ(size, 100u * 75 * 4);
  // Equal bytes show that the rows were moved together to a stride of 100, just as in the buffer
  // JpegDecode supplied itself.
  EXPECT_EQ(std::memcmp(mine.data(), reference.pixels.data(), size), 0);
}

TEST_F(JpegDecodeTest, RefusedFilesTable) {
  auto picture = test::MakeTestPicture(32, 32);
  auto baseline = EncodeJpeg(picture, {});
  auto truncated = baseline;
  truncated.resize(truncated.size() / 2);
  JpegOptions progressive, gray, sub422;
  progressive.progressive = true;
  gray.grayscale = true;
  // lumaV stays 1, so chroma is halved horizontally but not vertically.
  sub422.lumaH = 2;
  struct Case {
    const char *name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"progressive", EncodeJpeg(picture, progressive)},
      {"greyscale", EncodeJpeg(picture, gray)},
      {"4:2:2 sampling", EncodeJpeg(picture, sub422)},
      {"truncated scan", truncated},
      {"no SOI", std::vector<uint8_t>(baseline.begin() + 2, baseline.end())},
      {"empty", {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    BlitResult r = DecodeToBlt(k.file);
    EXPECT_EQ(r.status, EFI_UNSUPPORTED);
    EXPECT_TRUE(r.pixels.empty());
    gfx::MemoryStream s(k.file.data(), k.file.size());
    JpegImageDecoder decoder;
    gfx::Bitmap b;
    EXPECT_FALSE(decoder.Decode(s, b, gfx::DecodeMode::Pixels));
  }
}

// Restart intervals are where the two ways in differ: BaselineSamplingsMatchLibjpegTable expects
// JpegDecode to accept them, while JpegImageDecoder must refuse.
TEST_F(JpegDecodeTest, ImageDecoderRefusesRestartIntervalsAndDecodesBaseline) {
  auto picture = test::MakeTestPicture(100, 75);
  JpegOptions withRestart;
  withRestart.restartRows = 1;
  auto dri = EncodeJpeg(picture, withRestart);
  gfx::MemoryStream driStream(dri.data(), dri.size());
  gfx::Bitmap b;
  EXPECT_FALSE(JpegImageDecoder().Decode(driStream, b, gfx::DecodeMode::Pixels));

  auto jpeg = EncodeJpeg(picture, {95, 2, 2});
  gfx::MemoryStream s(jpeg.data(), jpeg.size());
  auto decoder = ImageDecoderFactory(s);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ((int)decoder->GetFormat(), 4);
  // The factory has to look at the first bytes to choose, and must leave the stream at its start
  // or Decode would miss the SOI marker.
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_EQ(decoder->GetSampleSize(), 1);
  EXPECT_TRUE(decoder->GetDitherImage());
  ASSERT_TRUE(decoder->Decode(s, b, gfx::DecodeMode::Pixels));
  EXPECT_EQ(b.Width(), 100);
  EXPECT_EQ(b.Height(), 75);
  EXPECT_TRUE(b.IsOpaque());
  Difference d = Compare(test::DecodeJpegOracle(jpeg), [&](int x, int y) { return b.ColorAt(x, y) & 0xFFFFFF; });
  EXPECT_LT(d.mean, 2.5);
  // The bottom right pixel lies in a partial coding unit, where a fault in edge handling would
  // show.
  EXPECT_EQ(gfx::ColorA(b.ColorAt(99, 74)), 255u);
}

// The JPEG entry is four bytes long and no complete file, so the choice has to rest on the leading
// bytes. Unknown or too short content yields the BMP decoder, not null.
TEST_F(JpegDecodeTest, FactoryPicksDecoderByContent) {
  auto png = test::EncodePng(2, 2, std::vector<uint8_t>(16, 255));
  auto bmp = test::EncodeBmp(1, 1, 24, {1, 2, 3});
  std::vector<uint8_t> jpegHead = {0xFF, 0xD8, 0xFF, 0xE0};
  std::vector<uint8_t> unknown = {'?', '?', '?', '?', '?', '?', '?', '?', '?'};
  std::vector<uint8_t> tiny = {0xFF};
  struct Case {
    const char *name;
    const std::vector<uint8_t> &bytes;
    gfx::ImageFormat format;
  } cases[] = {
      {"jpeg", jpegHead, gfx::ImageFormat::Jpeg}, {"png", png, gfx::ImageFormat::Png},
      {"bmp", bmp, gfx::ImageFormat::Bmp},        {"unknown", unknown, gfx::ImageFormat::Bmp},
      {"one byte", tiny, gfx::ImageFormat::Bmp},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    gfx::MemoryStream s(k.bytes.data(), k.bytes.size());
    auto decoder = ImageDecoderFactory(s);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetFormat(), k.format);
    EXPECT_EQ(s.GetPosition(), 0u);
  }
}

TEST(JpegArithmeticTest, ColourConversionAndTransform) {
  // Chroma is passed centred on 0, so zeros give grey. A luma of 300 is clamped to 255.
  EXPECT_EQ(YCbCrToRgb(128, 0, 0), 0x808080u);
  EXPECT_EQ(YCbCrToRgb(300, 0, 0), 0xFFFFFFu);
  // The last argument is Cr: green becomes 0.714 * 100, about 71 or 0x47, while red would be about
  // -140.
  EXPECT_EQ(YCbCrToRgb(0, 0, -100), 0x004700u) << "R below 0 becomes 0";
  // A DC-only row gives eight equal samples of DC / (2 x sqrt 2).
  INT32 row[8] = {800, 0, 0, 0, 0, 0, 0, 0};
  // The expected value is 800 / 2.828, about 282.8, so 282 and 283 both pass.
  JpegIdct1D(row, 1);
  for (INT32 v : row) EXPECT_NEAR(v, 800 / (2 * std::sqrt(2.0)), 1);
  INT32 huge[8] = {INT32_MAX, INT32_MAX, INT32_MIN, 1, INT32_MAX, 0, INT32_MIN, 7};
  JpegIdct1D(huge, 1);  // wraps as 32-bit arithmetic, without undefined behaviour
}

}  // namespace
}  // namespace vexo::toolkit
