/*
 * Tests image placement, display mode choice, logo drawing and the BGRT table that publishes the
 * logo. The first group is pure arithmetic; the others run on the simulated display and ACPI store
 * of the fixture, calling the drawing functions and then reading back pixels, table bytes or the
 * recorded logo box. The drawing code takes its settings from the global gBootScreen and leaves
 * the logo box there, so a test must set the scale mode and the area counter before it draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "BootScreenWorld.h"
#include "boot/screen/BootLogoTable.h"
#include "boot/screen/BootScreen.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/Memory.h"

namespace vexo::test {
namespace {

// One call of PlaceImage and its result: W and H are the screen, w and h the image, x and y the
// requested offsets, left and top the expected corner.
struct PlacementCase {
  UINT8 mode;
  INT64 W, H, w, h, x, y;
  INT64 left, top;
};

TEST(PlaceImageTest, EveryModeFollowsThePlacementTable) {
  // A centred axis ignores its offset and a far edge subtracts it: mode 1 gives (1024 - 100) / 2 =
  // 462, mode 2 gives 1024 - 100 - 7 = 917. Mode 8 has two outcomes: a 300 x 200 image is centred
  // on 38.2 percent of the height, 1080 * 382 / 1000 - 100 = 312, while 900 x 600 is centred
  // plainly at (1080 - 600) / 2 = 240. Mode 42 shows that an unlisted number keeps the offsets as
  // they are.
  const PlacementCase cases[] = {
      {0, 1024, 768, 100, 50, 7, 9, 7, 9},       {1, 1024, 768, 100, 50, 7, 9, 462, 9},
      {2, 1024, 768, 100, 50, 7, 9, 917, 9},     {3, 1024, 768, 100, 50, 7, 9, 917, 359},
      {4, 1024, 768, 100, 50, 7, 9, 917, 709},   {5, 1024, 768, 101, 19, 0, 60, 461, 689},
      {6, 1024, 768, 100, 50, 7, 9, 7, 709},     {7, 1024, 768, 100, 50, 7, 9, 7, 359},
      {8, 1920, 1080, 300, 200, 0, 0, 810, 312}, {8, 1920, 1080, 900, 600, 0, 0, 510, 240},
      {9, 1024, 768, 100, 50, 7, 9, 7, 9},       {42, 1024, 768, 100, 50, 7, 9, 7, 9},
      // Halves round toward zero, also when the image is wider than the screen.
      {1, 800, 600, 1025, 10, 0, 0, -112, 0},
  };
  for (const PlacementCase &c : cases) {
    const ScreenPoint at = PlaceImage(c.mode, c.W, c.H, c.w, c.h, c.x, c.y);
    EXPECT_EQ(at.Left, c.left) << "mode " << int(c.mode);
    EXPECT_EQ(at.Top, c.top) << "mode " << int(c.mode);
  }
}

// A display whose modes 2 and 5 are both 1024 x 768.
struct FakeGop {
  EFI_GRAPHICS_OUTPUT_PROTOCOL protocol{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info{};
  // Starts at a value outside modes 0 to 5, so a SetMode call that never came cannot pass for a
  // chosen mode.
  UINT32 setTo = 0xFF;
};
// Lets FakeSetMode record its argument; it must point at the test's fake before a mode is set.
FakeGop *gFake = nullptr;
// The index is the mode number, so MaxMode must equal the number of rows, 6.
constexpr UINT32 kFakeModes[][2] = {{800, 600}, {1280, 1024}, {1024, 768}, {1920, 1080}, {640, 480}, {1024, 768}};

EFI_STATUS EFIAPI FakeQuery(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32 Mode, UINTN *Size,
                            EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  VOID *buffer = nullptr;
  if (Mode == 4) return EFI_DEVICE_ERROR;  // a failing query is passed over
  // QueryMode hands its caller a pool buffer to free, so each query needs a fresh allocation
  // instead of a pointer into the table.
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, sizeof(**Info), &buffer))) return EFI_OUT_OF_RESOURCES;
  *Info = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *>(buffer);
  **Info = {};
  (*Info)->HorizontalResolution = kFakeModes[Mode][0];
  (*Info)->VerticalResolution = kFakeModes[Mode][1];
  *Size = sizeof(**Info);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FakeSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32 Mode) {
  gFake->setTo = Mode;
  return EFI_SUCCESS;
}

// Modes 2 and 5 both match 1024 x 768 exactly, and 5 must win, so the search may not stop at its
// first exact match. For 1900 x 1000 the nearest is mode 3, 1920 x 1080.
TEST_F(BootScreenWorld, NearestModeTiesGoToTheLaterMode) {
  FakeGop fake;
  gFake = &fake;
  fake.protocol.QueryMode = FakeQuery;
  fake.protocol.SetMode = FakeSetMode;
  fake.protocol.Mode = &fake.mode;
  fake.mode.MaxMode = 6;
  fake.mode.Info = &fake.info;
  gTextScreen.GraphicsOutput = &fake.protocol;
  SetGopModeNearestTo(1024, 768);
  EXPECT_EQ(fake.setTo, 5u);
  SetGopModeNearestTo(1900, 1000);
  EXPECT_EQ(fake.setTo, 3u);
  // The fake lives on this test's stack, so the global must let go of it before the function
  // returns.
  gTextScreen.GraphicsOutput = nullptr;
}

// A 24-bit BMP of Width x Height in one colour, with a red first column (left of the image).
std::vector<UINT8> SolidBmp(UINT32 Width, UINT32 Height, UINT8 Blue, UINT8 Green, UINT8 Red) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 takes 9 bytes and is stored as 12.
  const UINT32 row = (Width * 3 + 3) & ~3u;
  std::vector<UINT8> bmp(54 + row * Height, 0);
  auto put32 = [&](size_t at, UINT32 v) { std::memcpy(bmp.data() + at, &v, 4); };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, (UINT32)bmp.size());
  // The pixels start after the 14-byte file header and the 40-byte info header, 54 bytes in all.
  put32(10, 54);
  put32(14, 40);
  put32(18, Width);
  put32(22, Height);
  bmp[26] = 1;
  bmp[28] = 24;
  // A positive height means rows are stored bottom first; here all rows are alike, so the order
  // does not show.
  for (UINT32 y = 0; y < Height; ++y) {
    for (UINT32 x = 0; x < Width; ++x) {
      UINT8 *p = bmp.data() + 54 + y * row + x * 3;
      p[0] = x == 0 ? 0 : Blue;
      p[1] = x == 0 ? 0 : Green;
      p[2] = x == 0 ? 0xFF : Red;
    }
  }
  return bmp;
}

// Forty percent of 1024 is 409 and the height follows the image's proportions, 1024 * 600 * 4 / 10
// / 800 = 307. The top is 293 - 153 = 140, with each division rounded down before the subtraction.
TEST_F(BootScreenWorld, ScaledLogoFitsFortyPercentOfTheScreen) {
  ASSERT_EQ(console->Display().Width(), 1024u);
  gBootScreen.LogoScaleMode = 1;
  gBootScreen.LogoArea.Counter = 1;
  std::vector<UINT8> logo = SolidBmp(800, 600, 0x10, 0x80, 0x20);
  UINT64 w = 0, h = 0;
  ASSERT_EQ(DrawImageFile(logo.data(), logo.size(), 1, 0, 0, TRUE, &w, &h), EFI_SUCCESS);
  EXPECT_EQ(w, 409u);
  EXPECT_EQ(h, 307u);
  const INT64 top = 768 * 382 / 1000 - 307 / 2;
  const LogoAreaBox &box = gBootScreen.LogoArea;
  EXPECT_EQ(box.Left, (1024 - 409) / 2);
  EXPECT_EQ(box.Top, top);
  EXPECT_EQ(box.Right - box.Left, 409);
  EXPECT_EQ(box.Bottom - box.Top, 307);
  EXPECT_EQ(Pixel(512, (UINT32)top + 150).Green, 0x80);
  EXPECT_EQ(Pixel(512, (UINT32)top - 2).Green, 0);
}

TEST_F(BootScreenWorld, NegativeLeftDrawsFromTheSourceColumn) {
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> image(20 * 4);
  // Blue holds the column number, so a pixel on the screen tells which source column landed there.
  for (UINT32 i = 0; i < image.size(); ++i) image[i].Blue = (UINT8)(i % 20);
  // With left at -5, source column 5 lands at x = 0 and column 19 at x = 14, which leaves x = 15
  // untouched.
  BlitImageAligned(image.data(), 0, 20, 4, -5, 0, 20);
  EXPECT_EQ(Pixel(0, 0).Blue, 5);
  EXPECT_EQ(Pixel(14, 3).Blue, 19);
  EXPECT_EQ(Pixel(15, 0).Blue, 0);  // nothing beyond the image's last column
}

TEST_F(BootScreenWorld, TooLargeImageIsSilentlyNotDrawnAndGarbageIsRefused) {
  gBootScreen.LogoScaleMode = 0;
  // 1100 pixels are wider than the 1024-pixel screen. The call still returns success, so callers
  // can't tell from the status that nothing was drawn.
  std::vector<UINT8> logo = SolidBmp(1100, 10, 0xFF, 0xFF, 0xFF);
  EXPECT_EQ(DrawImageFile(logo.data(), logo.size(), 0, 0, 0, FALSE, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Pixel(500, 5).Blue, 0);
  const UINT8 junk[] = {'G', 'I', 'F', '8'};
  EXPECT_EQ(DrawImageFile(junk, sizeof(junk), 0, 0, 0, FALSE, nullptr, nullptr), EFI_UNSUPPORTED);
}

// The UINT8 start value makes the sum wrap at 256, which is the ACPI checksum rule: all bytes of a
// table must add up to 0.
UINT8 Sum(const std::vector<UINT8> &bytes) { return std::accumulate(bytes.begin(), bytes.end(), UINT8{0}); }

TEST_F(BootScreenWorld, BootLogoTableFieldsChecksumAndLifecycle) {
  InvalidateBootLogoTable();  // nothing installed: nothing happens
  EXPECT_EQ(acpi->InstallCount(), 0u);

  // The image must come from pool, because removing the table frees it.
  auto *bmp = static_cast<UINT8 *>(AllocateZeroPool(64));
  ASSERT_EQ(InstallBootLogoTable((UINT64)(UINTN)bmp, 307, 140), EFI_SUCCESS);
  const std::vector<UINT8> *table = acpi->Find("BGRT");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->size(), 56u);
  // The standard 36-byte ACPI header comes first. The BGRT fields follow: version at 36, status at
  // 38 (bit 0 means displayed), image type at 39 (0 is BMP), image address at 40 and the offsets
  // at 48 and 52.
  const UINT8 *t = table->data();
  UINT32 length = 0, oemRevision = 0, creatorRevision = 0, x = 0, y = 0;
  UINT64 address = 0;
  std::memcpy(&length, t + 4, 4);
  std::memcpy(&oemRevision, t + 24, 4);
  std::memcpy(&creatorRevision, t + 32, 4);
  std::memcpy(&address, t + 40, 8);
  std::memcpy(&x, t + 48, 4);
  std::memcpy(&y, t + 52, 4);
  EXPECT_EQ(length, 56u);
  EXPECT_EQ(t[8], 1);
  EXPECT_EQ(std::memcmp(t + 10, "BELTAN", 6), 0);
  EXPECT_EQ(std::memcmp(t + 16, "O Z R \0\0", 8), 0);
  EXPECT_EQ(oemRevision, 0x01072009u);
  EXPECT_EQ(std::memcmp(t + 28, "OZR ", 4), 0);
  EXPECT_EQ(creatorRevision, 0x00010013u);
  EXPECT_EQ(t[36], 1);
  EXPECT_EQ(t[38], 1);
  EXPECT_EQ(t[39], 0);
  EXPECT_EQ(address, (UINT64)(UINTN)bmp);
  EXPECT_EQ(x, 307u);
  EXPECT_EQ(y, 140u);
  EXPECT_EQ(Sum(*table), 0);

  // The second pass checks that invalidating twice is harmless. Clearing the status byte changes
  // the sum, so the checksum has to be renewed with it, and the count below shows that the table
  // was not added a second time.
  for (int i = 0; i < 2; ++i) {
    InvalidateBootLogoTable();
    table = acpi->Find("BGRT");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)[38], 0);
    EXPECT_EQ(Sum(*table), 0);
  }
  EXPECT_EQ(acpi->Count(), 1u);

  RemoveBootLogoTable();  // frees the BMP with the table
  EXPECT_EQ(acpi->Find("BGRT"), nullptr);
  EXPECT_EQ(gBootLogoTable.Table, nullptr);
  // An unchanged install count proves that invalidating after removal does not bring the table
  // back.
  const UINTN installs = acpi->InstallCount();
  InvalidateBootLogoTable();
  EXPECT_EQ(acpi->InstallCount(), installs);
}

TEST_F(BootScreenWorld, LogoAreaBmpIsBottomUpBgrWithPaddedRows) {
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> image(3 * 2);
  image[0] = {1, 2, 3, 0};  // top-left
  image[5] = {7, 8, 9, 0};  // bottom-right
  gBootScreen.LogoArea.Counter = 1;
  // The counter is raised for this blit alone; the capture below then returns the 3 x 2 box it
  // covered.
  BlitImageAligned(image.data(), 0, 3, 2, 10, 20, 3);
  gBootScreen.LogoArea.Counter = 0;
  UINT8 *bmp = CaptureLogoAreaBmp();
  ASSERT_NE(bmp, nullptr);
  UINT32 fileSize = 0, width = 0, height = 0;
  std::memcpy(&fileSize, bmp + 2, 4);
  std::memcpy(&width, bmp + 18, 4);
  std::memcpy(&height, bmp + 22, 4);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(fileSize, 54u + 12u * 2u);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bmp[28], 24);
  // The first stored row is the bottom one.
  EXPECT_EQ(bmp[54 + 6], 7);
  // The bottom row's third pixel is image[5], so its blue is at 54 + 6 and its red at 54 + 8. The
  // top row begins 12 bytes on, after the padding, with image[0].
  EXPECT_EQ(bmp[54 + 8], 9);
  EXPECT_EQ(bmp[54 + 12], 1);
  EXPECT_EQ(bmp[54 + 14], 3);
  FreeAndClear(&bmp);
}

}  // namespace
}  // namespace vexo::test
