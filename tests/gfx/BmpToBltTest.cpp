/*
 * Feeds small BMP files built in memory to ConvertBmpToBlt and checks status, dimensions and
 * pixels. Convert passes a null output pointer, so the converter allocates from the fixture's
 * FakePool; the fixture keeps each returned block, frees it in TearDown and then expects nothing
 * outstanding. One test supplies its own buffer instead, and another runs the same bytes through
 * the gfx BMP decoder as well. The refusal cases each change one thing in a good file, so a wrong
 * status points at one check.
 */
#include "toolkit/decoders/BmpToBlt.h"

#include "gfx/FakePool.h"
#include "gfx/ImageDecoder.h"
#include "gfx/ImageWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vexo::toolkit {
namespace {

// Results of one conversion. The pixels belong to the fixture, so a test must not free them.
struct Decoded {
  EFI_STATUS status;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = nullptr;
  UINTN size = 0, height = 0, width = 0;
};

class BmpToBltTest : public ::testing::Test {
 protected:
  Decoded Convert(const std::vector<uint8_t> &file) {
    Decoded d;
    d.status = ConvertBmpToBlt(file.data(), file.size(), &d.blt, &d.size, &d.height, &d.width);
    // A block is recorded whatever the status, so one returned along with an error would still be
    // freed.
    if (d.blt) owned_.push_back(d.blt);
    return d;
  }
  void TearDown() override {
    // The blocks go back through gBS, which works because pool_ lives until the fixture is
    // destroyed, after TearDown.
    for (auto *p : owned_) gBS->FreePool(p);
    EXPECT_EQ(pool_.Outstanding(), 0u);
  }
  // Packs a pixel as 0xRRGGBB and leaves Reserved out, so comparisons don't depend on it.
  static UINT32 Rgb(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p) { return p.Red << 16 | p.Green << 8 | p.Blue; }
  // Its constructor installs gBS, which the converter needs before the first Convert.
  test::FakePool pool_;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *> owned_;
};

TEST_F(BmpToBltTest, TwentyFourBitWidthThreeRowsArePaddedAndFlipped) {
  // Top row red, green, blue; bottom row white, black, grey (B, G, R bytes).
  std::vector<uint8_t> px = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  auto file = test::EncodeBmp(3, 2, 24, px);
  ASSERT_EQ(file.size(), 54u + 2 * 12) << "9 bytes per row plus 3 of padding";
  Decoded d = Convert(file);
  ASSERT_EQ(d.status, EFI_SUCCESS);
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  EXPECT_EQ(d.size, 3u * 2 * 4);
  EXPECT_EQ(Rgb(d.blt[0]), 0xFF0000u);
  // Index 2 is the last pixel of the top row; with a width of 3, index 3 starts the second row.
  EXPECT_EQ(Rgb(d.blt[2]), 0x0000FFu);
  EXPECT_EQ(Rgb(d.blt[3]), 0xFFFFFFu) << "output row 1 comes from the first file row";
  EXPECT_EQ(Rgb(d.blt[5]), 0x808080u);
}

TEST_F(BmpToBltTest, PalettedDepthsTable) {
  // The widths make rows end unevenly: ten 1-bit pixels use 2 bytes, five 4-bit ones 3 and seven
  // 8-bit ones 7, padded to 4, 4 and 8.
  struct Case {
    int bpp;
    int width;
  } cases[] = {{1, 10}, {4, 5}, {8, 7}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.bpp);
    std::vector<uint8_t> idx;
    // The index keeps alternating across the row end. With the odd widths 5 and 7 the second row
    // starts with 1 instead of 0, so swapped rows would show.
    for (int i = 0; i < k.width * 2; ++i) idx.push_back((uint8_t)(i % 2));
    auto file = test::EncodeBmp(k.width, 2, k.bpp, idx, {0x102030, 0xA0B0C0});
    Decoded d = Convert(file);
    ASSERT_EQ(d.status, EFI_SUCCESS);
    ASSERT_EQ(d.width, (UINTN)k.width);
    for (int i = 0; i < k.width * 2; ++i) EXPECT_EQ(Rgb(d.blt[i]), i % 2 ? 0xA0B0C0u : 0x102030u) << i;
  }
}

TEST_F(BmpToBltTest, ThirtyTwoBitSkipsTheFourthByteAndKeepsReserved) {
  auto file = test::EncodeBmp(2, 1, 32, {1, 2, 3, 99, 4, 5, 6, 99});
  // A caller-owned buffer with a marker in Reserved, to show that the converter leaves that byte
  // alone.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> mine(2, {0, 0, 0, 0x77});
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = mine.data();
  // Exactly two pixels of 4 bytes, the smallest size that is accepted.
  UINTN size = 8, h = 0, w = 0;
  ASSERT_EQ(ConvertBmpToBlt(file.data(), file.size(), &blt, &size, &h, &w), EFI_SUCCESS);
  // An unchanged pointer means that the caller's buffer was filled and not replaced by an
  // allocation.
  EXPECT_EQ(blt, mine.data());
  EXPECT_EQ(Rgb(mine[1]), 0x060504u);
  EXPECT_EQ(mine[1].Reserved, 0x77);
  size = 7;
  // One byte too few is refused, and size comes back as the 8 bytes needed.
  EXPECT_EQ(ConvertBmpToBlt(file.data(), file.size(), &blt, &size, &h, &w), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 8u);
}

// A 108-byte info header moves the palette: both BMP readers find it after the header.
TEST_F(BmpToBltTest, PaletteFollowsALongerInfoHeader) {
  auto file = test::EncodeBmp(2, 1, 8, {0, 1}, {0x102030, 0xA0B0C0});
  // 54 is the end of the 14-byte file header and the 40-byte info header, and 68 is 108 - 40. The
  // 0xEE filler would show up as a colour if a reader still looked for the palette at 54.
  file.insert(file.begin() + 54, 68, 0xEE);
  file[14] = 108;
  // The pixel offset moves along: 54 + 8 bytes of palette = 62, plus 68 = 130, which still fits in
  // this one byte.
  file[10] = (uint8_t)(file[10] + 68);
  Decoded d = Convert(file);
  ASSERT_EQ(d.status, EFI_SUCCESS);
  EXPECT_EQ(Rgb(d.blt[0]), 0x102030u);
  EXPECT_EQ(Rgb(d.blt[1]), 0xA0B0C0u);
  gfx::MemoryStream s(file.data(), file.size());
  gfx::Bitmap b;
  ASSERT_TRUE(gfx::MakeBmpDecoder()->Decode(s, b, gfx::DecodeMode::Pixels));
  EXPECT_EQ(b.ColorAt(0, 0), 0xFF102030u);
  EXPECT_EQ(b.ColorAt(1, 0), 0xFFA0B0C0u);
}

TEST_F(BmpToBltTest, RefusalsTable) {
  auto good = test::EncodeBmp(4, 4, 8, std::vector<uint8_t>(16, 1), {0, 0xFFFFFF});
  // Returns a copy of the good file with the bytes at one offset replaced, so the cases can't
  // affect each other.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    auto f = good;
    std::memcpy(&f[at], bytes.data(), bytes.size());
    return f;
  };
  auto truncated = good;
  truncated.resize(good.size() - 1);
  auto index = good;
  // Rows of four 8-bit pixels have no padding, so the last byte is a real pixel, the top right
  // one.
  index.back() = 2;  // past the two palette entries
  // The offsets are header fields: 10 pixel data, 14 info header size, 18 width, 22 height, 28 bit
  // depth, 30 compression. The 2^30 pixel case has width 0x40000000 and height 1; at 4 bytes a
  // pixel that is 2^32 bytes, which would wrap to 0 in 32 bits. A height of -1 is refused here,
  // although the gfx decoder reads top-down files.
  struct Case {
    const char *name;
    std::vector<uint8_t> file;
    EFI_STATUS status;
  } cases[] = {
      {"not BM", with(0, {'B', 'A'}), EFI_UNSUPPORTED},
      {"compressed", with(30, {1}), EFI_UNSUPPORTED},
      {"16 bits", with(28, {16}), EFI_UNSUPPORTED},
      {"2^30 pixels", with(18, {0, 0, 0, 0x40, 1, 0, 0, 0}), EFI_UNSUPPORTED},
      {"negative height", with(22, {0xFF, 0xFF, 0xFF, 0xFF}), EFI_UNSUPPORTED},
      {"truncated rows", truncated, EFI_UNSUPPORTED},
      {"data offset past the end", with(10, {0xFF, 0xFF, 0, 0}), EFI_UNSUPPORTED},
      {"palette index outside the palette", index, EFI_UNSUPPORTED},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20), EFI_UNSUPPORTED},
      {"12-byte core info header", with(14, {12, 0, 0, 0}), EFI_UNSUPPORTED},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Decoded d = Convert(k.file);
    EXPECT_EQ(d.status, k.status);
    EXPECT_EQ(d.blt, nullptr);
  }
  // Armed after the table, so that no earlier conversion can use up the failure. The file itself
  // is good, which leaves the allocation as the cause.
  pool_.FailNextAllocations(1);
  EXPECT_EQ(Convert(good).status, EFI_OUT_OF_RESOURCES);
}

}  // namespace
}  // namespace vexo::toolkit
