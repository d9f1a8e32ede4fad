/*
 * Checks the four block transfer operations on a small in-memory screen, where each pixel's colour
 * encodes its position. A test performs one transfer and compares the pixels inside and just
 * outside the target, so a wrong offset, stride or copy order shows up as a wrong value. The last
 * test feeds in bad arguments and expects an error with the screen untouched.
 */
#include <gtest/gtest.h>

#include "console/Blt.h"

namespace vexo::host {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// The three colour channels differ by one, so a transfer that swaps channels fails the comparison
// as well.
Pixel P(UINT8 v) { return Pixel{v, static_cast<UINT8>(v + 1), static_cast<UINT8>(v + 2), 0}; }
bool Same(const Pixel &a, const Pixel &b) {
  return a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red && a.Reserved == b.Reserved;
}

// An 8 x 6 screen whose pixel (x, y) holds value 10 * y + x.
class BltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.Resize(8, 6);
    for (UINT32 y = 0; y < 6; ++y)
      for (UINT32 x = 0; x < 8; ++x) fb.At(x, y) = P(static_cast<UINT8>(10 * y + x));
  }
  FrameBuffer fb;
};

TEST_F(BltTest, VideoFillPaintsOnlyTheRectangle) {
  Pixel red{0, 0, 255, 0};
  ASSERT_EQ(BltOnFrameBuffer(fb, &red, EfiBltVideoFill, 0, 0, 2, 1, 3, 2, 0), EFI_SUCCESS);
  for (UINT32 y = 0; y < 6; ++y)
    for (UINT32 x = 0; x < 8; ++x) {
      // The right and bottom edges are exclusive: a width of 3 from x = 2 paints columns 2, 3 and
      // 4.
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_TRUE(Same(fb.At(x, y), inside ? red : P(static_cast<UINT8>(10 * y + x)))) << x << "," << y;
    }
}

TEST_F(BltTest, VideoToBufferHonoursDestinationAndDelta) {
  // A 5-pixel-wide buffer receives a 2 x 2 block at (1, 1) of the buffer.
  std::vector<Pixel> buf(5 * 3, Pixel{9, 9, 9, 9});
  // Screen pixel (3, 2) holds 10 * 2 + 3 = 23 and goes to buffer index 1 * 5 + 1 = 6. Delta is the
  // length of a buffer row in bytes, not pixels.
  ASSERT_EQ(BltOnFrameBuffer(fb, buf.data(), EfiBltVideoToBltBuffer, 3, 2, 1, 1, 2, 2, 5 * sizeof(Pixel)),
            EFI_SUCCESS);
  EXPECT_TRUE(Same(buf[1 * 5 + 1], P(23)));
  EXPECT_TRUE(Same(buf[1 * 5 + 2], P(24)));
  EXPECT_TRUE(Same(buf[2 * 5 + 1], P(33)));
  EXPECT_TRUE(Same(buf[2 * 5 + 2], P(34)));
  EXPECT_TRUE(Same(buf[0], Pixel{9, 9, 9, 9}));
  EXPECT_TRUE(Same(buf[1 * 5 + 3], Pixel{9, 9, 9, 9}));
}

TEST_F(BltTest, BufferToVideoCopiesASubRectangleWithDelta) {
  // Source buffer 4 x 3 with a row padding of 2 pixels (Delta 24 bytes); copy its (1,1) 2 x 2.
  std::vector<Pixel> buf(6 * 3);
  // The pixel at (1, 1) gets 100 + 10 + 1 = 111, a value found nowhere on the screen, so copied
  // pixels cannot be mistaken for old ones.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) buf[y * 6 + x] = P(static_cast<UINT8>(100 + 10 * y + x));
  ASSERT_EQ(BltOnFrameBuffer(fb, buf.data(), EfiBltBufferToVideo, 1, 1, 5, 3, 2, 2, 6 * sizeof(Pixel)), EFI_SUCCESS);
  EXPECT_TRUE(Same(fb.At(5, 3), P(111)));
  EXPECT_TRUE(Same(fb.At(6, 3), P(112)));
  EXPECT_TRUE(Same(fb.At(5, 4), P(121)));
  EXPECT_TRUE(Same(fb.At(6, 4), P(122)));
  EXPECT_TRUE(Same(fb.At(4, 3), P(34)));
  EXPECT_TRUE(Same(fb.At(7, 4), P(47)));
}

TEST_F(BltTest, VideoToVideoHandlesOverlapInBothDirections) {
  // Copied before the first transfer, so the second direction starts from the original pattern.
  FrameBuffer down = fb;
  ASSERT_EQ(BltOnFrameBuffer(fb, nullptr, EfiBltVideoToVideo, 0, 1, 0, 0, 8, 5, 0), EFI_SUCCESS);  // scroll up
  for (UINT32 y = 0; y < 5; ++y) EXPECT_TRUE(Same(fb.At(3, y), P(static_cast<UINT8>(10 * (y + 1) + 3))));
  // The target lies one pixel right of and below the source. A plain top-down copy would overwrite
  // rows before reading them, so the rows have to be taken from the bottom up.
  ASSERT_EQ(BltOnFrameBuffer(down, nullptr, EfiBltVideoToVideo, 1, 0, 2, 1, 4, 5, 0), EFI_SUCCESS);
  for (UINT32 y = 1; y < 6; ++y)
    for (UINT32 x = 2; x < 6; ++x) EXPECT_TRUE(Same(down.At(x, y), P(static_cast<UINT8>(10 * (y - 1) + x - 1))));
}

struct BadBlt {
  const char *what;
  EFI_GRAPHICS_OUTPUT_BLT_OPERATION op;
  UINTN sx, sy, dx, dy, w, h, delta;
  bool nullBuffer;
};

TEST_F(BltTest, RectanglesOutsideTheScreenAreRefused) {
  // In the huge coordinate case, x plus width wraps around to 2, which would pass a simple sum
  // check against the width of 8. The short delta gives 8 bytes for a row of 4 pixels, which needs
  // 16.
  const BadBlt cases[] = {
      {"zero width", EfiBltVideoFill, 0, 0, 0, 0, 0, 1, 0, false},
      {"fill past right edge", EfiBltVideoFill, 0, 0, 6, 0, 3, 1, 0, false},
      {"fill past bottom", EfiBltVideoFill, 0, 0, 0, 5, 1, 2, 0, false},
      {"huge coordinate", EfiBltVideoFill, 0, 0, ~UINTN(0) - 1, 0, 4, 1, 0, false},
      {"read past screen", EfiBltVideoToBltBuffer, 7, 0, 0, 0, 2, 1, 0, false},
      {"delta shorter than row", EfiBltBufferToVideo, 1, 0, 0, 0, 4, 1, 8, false},
      {"video-to-video past edge", EfiBltVideoToVideo, 0, 0, 0, 4, 8, 3, 0, false},
      {"no buffer", EfiBltBufferToVideo, 0, 0, 0, 0, 1, 1, 0, true},
      {"unknown operation", static_cast<EFI_GRAPHICS_OUTPUT_BLT_OPERATION>(4), 0, 0, 0, 0, 1, 1, 0, false},
  };
  std::vector<Pixel> buf(64);
  for (const BadBlt &c : cases) {
    // An unchanged generation shows that the refusal came before any change to the screen was
    // recorded.
    const uint64_t before = fb.Generation();
    EXPECT_EQ(BltOnFrameBuffer(fb, c.nullBuffer ? nullptr : buf.data(), c.op, c.sx, c.sy, c.dx, c.dy, c.w, c.h,
                               c.delta),
              EFI_INVALID_PARAMETER)
        << c.what;
    EXPECT_EQ(fb.Generation(), before) << c.what;
  }
}

}  // namespace
}  // namespace vexo::host
