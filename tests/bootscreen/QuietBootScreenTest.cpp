/*
 * Tests the quiet boot screen as pixels on the simulated display: the logo, the setup prompt and
 * the board's badge, then the scaled logo with its BGRT table, and last the text drawing of the
 * post manager protocol. DrawQuietBootLogo does the drawing in each test, and its settings come
 * from variables, so a variable has to be written before the call. The checks count pixels in
 * rectangles, both where something must appear and in the strips beside it that must stay black.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "BoardScreenWorld.h"
#include "board/driver/BadgeArt.h"
#include "board/driver/BadgeProvider.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/screen/BootScreen.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/text/ScreenMode.h"

namespace vexo::test {
namespace {

constexpr UINT32 kScreenWidth = 1024, kScreenHeight = 768;
constexpr UINT32 kLogoWidth = 800, kLogoHeight = 600;  // the board's full-screen logo
constexpr std::u16string_view kPrompt = u"Please press DEL or F2 to enter UEFI BIOS setting";
// Cell width, text height and distance from the bottom edge in pixels; the expected prompt
// rectangle is built from these.
constexpr UINT32 kGlyphWidth = 8, kPromptRows = 19, kPromptGap = 60;

struct Rect {
  UINT32 left, top, right, bottom;  // right and bottom exclusive
};

class QuietBootScreen : public BoardScreenWorld {
 protected:
  // Counts the exact prompt grey, so logo or badge pixels of another colour do not add to the
  // result.
  UINT32 PromptPixels(const Rect &r) {
    UINT32 n = 0;
    for (UINT32 y = r.top; y < r.bottom; ++y) {
      for (UINT32 x = r.left; x < r.right; ++x) {
        const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = Pixel(x, y);
        n += p.Red == 0x98 && p.Green == 0x98 && p.Blue == 0x98;
      }
    }
    return n;
  }
  UINT32 NonBlackPixels(const Rect &r) {
    UINT32 n = 0;
    for (UINT32 y = r.top; y < r.bottom; ++y) {
      for (UINT32 x = r.left; x < r.right; ++x) n += !IsBlack(Pixel(x, y));
    }
    return n;
  }
};

TEST_F(QuietBootScreen, LogoPromptAndBadgeAreWhereTheyBelong) {
  ASSERT_EQ(console->Display().Width(), kScreenWidth);
  ASSERT_EQ(console->Display().Height(), kScreenHeight);
  DrawQuietBootLogo();

  // An 800 x 600 logo is more than 40 percent of the screen: centred both ways.
  const Rect logo = {(kScreenWidth - kLogoWidth) / 2, (kScreenHeight - kLogoHeight) / 2,
                     (kScreenWidth + kLogoWidth) / 2, (kScreenHeight + kLogoHeight) / 2};
  // The box runs from (112, 84) to (912, 684), and its 480000 pixels must all be non-black. The
  // one-pixel strips that follow, on the left, above and below, catch a logo that is shifted or
  // too large.
  EXPECT_EQ(NonBlackPixels(logo), kLogoWidth * kLogoHeight) << "the logo's dark field covers its whole box";
  EXPECT_EQ(NonBlackPixels({logo.left - 1, logo.top, logo.left, logo.bottom}), 0u);
  EXPECT_EQ(NonBlackPixels({logo.left, logo.top - 1, logo.right, logo.top}), 0u);
  EXPECT_EQ(NonBlackPixels({logo.left, logo.bottom, logo.right, logo.bottom + 1}), 0u);
  // Its letters are near-white over the field.
  UINT32 letters = 0;
  // Samples a single row, y = 344, which crosses the lettering; the dark field alone would not
  // give blue values above 200.
  for (UINT32 x = logo.left; x < logo.right; ++x) letters += Pixel(x, kScreenHeight / 2 - 40).Blue > 200;
  EXPECT_GT(letters, 20u);

  // The prompt: centred, its bottom 60 pixels above the screen's bottom, grey 0x989898.
  const UINT32 promptWidth = (UINT32)kPrompt.size() * kGlyphWidth;
  // 49 characters of 8 pixels make 392, so the prompt spans x 316 to 708 and y 689 to 708.
  const Rect prompt = {(kScreenWidth - promptWidth) / 2, kScreenHeight - kPromptGap - kPromptRows,
                       (kScreenWidth + promptWidth) / 2, kScreenHeight - kPromptGap};
  EXPECT_GT(PromptPixels(prompt), 500u);
  // Looking at both ends catches a text that is cut off or off centre, which the total count could
  // miss.
  EXPECT_GT(PromptPixels({prompt.left, prompt.top, prompt.left + 16, prompt.bottom}), 10u) << "'P' at the left end";
  EXPECT_GT(PromptPixels({prompt.right - 16, prompt.top, prompt.right, prompt.bottom}), 10u) << "\"ng\" at the end";
  // The five black rows between the logo's bottom at 684 and the prompt's top at 689.
  EXPECT_EQ(NonBlackPixels({0, logo.bottom, kScreenWidth, prompt.top}), 0u);
  EXPECT_EQ(NonBlackPixels({prompt.left - 8, prompt.top, prompt.left, prompt.bottom}), 0u);
  // Stops 8 pixels right of the prompt instead of at the screen's edge, to stay out of the corner
  // where the badge is drawn.
  EXPECT_EQ(NonBlackPixels({0, prompt.bottom, prompt.right + 8, kScreenHeight}), 0u);

  // The board's badge sits in the bottom-right corner, 16 pixels in from both edges.
  const UINT32 badgeLeft = kScreenWidth - board::kBadgeWidth - board::kBadgeMargin;
  const UINT32 badgeTop = kScreenHeight - board::kBadgeHeight - board::kBadgeMargin;
  // A point near the left edge at half height shows the plain tile colour, away from the rounded
  // corners and the check mark.
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &tile = Pixel(badgeLeft + 10, badgeTop + board::kBadgeHeight / 2);
  EXPECT_EQ(tile.Red, board::kBadgeTile[0]);
  EXPECT_EQ(tile.Green, board::kBadgeTile[1]);
  EXPECT_EQ(tile.Blue, board::kBadgeTile[2]);
  EXPECT_EQ(Pixel(badgeLeft + 32, badgeTop + 28).Red, 0xFF) << "the check mark's corner";
  EXPECT_TRUE(IsBlack(Pixel(badgeLeft, badgeTop))) << "a rounded corner";
  EXPECT_EQ(NonBlackPixels({badgeLeft + board::kBadgeWidth, badgeTop, kScreenWidth, kScreenHeight}), 0u);

  // Not in the logo scale mode: no boot-logo table.
  EXPECT_EQ(acpi->Find("BGRT"), nullptr);
  // Drawing also records the screen width in the shared state.
  EXPECT_EQ(gBootScreen.SavedScreenWidth, kScreenWidth);
}

TEST_F(QuietBootScreen, ScaledLogoIsPublishedAsTheBootLogoTable) {
  // The setting is byte 80, so the variable needs at least 81 bytes.
  std::vector<UINT8> engine(81, 0);
  engine[80] = 2;  // quiet boot with the logo scaled to the screen
  ASSERT_EQ(platform().Variables().Write(u"OzrVynSetup", kEngineSetupVariableGuid,
                                         EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, engine),
            EFI_SUCCESS);
  DrawQuietBootLogo();
  const std::vector<UINT8> *table = acpi->Find("BGRT");
  ASSERT_NE(table, nullptr);
  UINT64 address = 0;
  UINT32 x = 0, y = 0, bmpWidth = 0, bmpHeight = 0;
  std::memcpy(&address, table->data() + 40, 8);
  std::memcpy(&x, table->data() + 48, 4);
  std::memcpy(&y, table->data() + 52, 4);
  // The table must agree with the box that drawing left in the shared state: its offsets with the
  // corner, the BMP's own width and height with the size.
  const LogoAreaBox &box = gBootScreen.LogoArea;
  EXPECT_EQ(x, (UINT32)box.Left);
  EXPECT_EQ(y, (UINT32)box.Top);
  // The table holds a plain address, which can be followed here because the simulated firmware
  // shares the test's address space.
  const auto *bmp = reinterpret_cast<const UINT8 *>(address);
  std::memcpy(&bmpWidth, bmp + 18, 4);
  std::memcpy(&bmpHeight, bmp + 22, 4);
  EXPECT_EQ(bmpWidth, (UINT32)(box.Right - box.Left));
  EXPECT_EQ(bmpHeight, (UINT32)(box.Bottom - box.Top));
  // The logo fits a box of 40 percent of the screen each way, centred and lifted to 38.2
  // percent of the height (the screen mode follows the display's preferred one).
  UINT64 width = 0, height = 0;
  // Read after drawing, since drawing may have changed the mode; the fixture's starting size would
  // give wrong expectations.
  GetScreenResolution(&width, &height);
  // Cross products compare the proportions without fractions. At 1920 x 1080 the box is 768 x 432
  // and 800 * 432 < 600 * 768, so the height is the limit and the logo becomes 576 x 432. At 1024
  // x 768, 245600 is not below 245400, so the width is the limit and it becomes 409 x 307.
  const bool heightBound = kLogoWidth * (height * 4 / 10) < kLogoHeight * (width * 4 / 10);
  const UINT64 logoWidth = heightBound ? height * kLogoWidth * 4 / 10 / kLogoHeight : width * 4 / 10;
  // Multiplying before dividing loses less to rounding than scaling from the already rounded 40
  // percent.
  const UINT64 logoHeight = heightBound ? height * 4 / 10 : width * kLogoHeight * 4 / 10 / kLogoWidth;
  EXPECT_EQ(box.Left, (INT64)(width - logoWidth) / 2);
  EXPECT_EQ(box.Top, (INT64)(height * 382 / 1000) - (INT64)logoHeight / 2);
  EXPECT_FALSE(IsBlack(Pixel((UINT32)width / 2, (UINT32)(height * 382 / 1000))));
}

// A font whose rows are 8 pixels high, standing in for the platform's: DrawPostText blits the
// rows the bitmap has (reading 19 would run past it) and nothing below them.
constexpr UINTN kShortRow = 8, kShortGlyph = 8;

// Follows the two ways of calling StringToImage: with a null image it allocates the structure and
// the bitmap from pool for the caller to free, otherwise it draws into the image it was given.
EFI_STATUS EFIAPI ShortRowStringToImage(CONST EFI_HII_FONT_PROTOCOL *, EFI_HII_OUT_FLAGS, CONST EFI_STRING String,
                                        CONST EFI_FONT_DISPLAY_INFO *Info, EFI_IMAGE_OUTPUT **Blt, UINTN, UINTN,
                                        EFI_HII_ROW_INFO **Rows, UINTN *RowCount, UINTN *) {
  UINTN chars = 0;
  while (String[chars] != 0) ++chars;
  const UINTN width = chars * kShortGlyph;
  if (*Blt == nullptr) {
    VOID *image = nullptr;
    gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_IMAGE_OUTPUT), &image);
    *Blt = static_cast<EFI_IMAGE_OUTPUT *>(image);
    **Blt = {(UINT16)width, (UINT16)kShortRow, {}};
    gBS->AllocatePool(EfiBootServicesData, width * kShortRow * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL), &image);
    (*Blt)->Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(image);
  }
  // Fills the whole bitmap with the foreground colour, so on the screen the edge of the lit area
  // is exactly the edge of the bitmap.
  for (UINTN i = 0; i < width * kShortRow; ++i) (*Blt)->Image.Bitmap[i] = Info->ForegroundColor;
  // Row information is optional for the caller and is a pool buffer as well. It reports one row of
  // 8 pixels, the height the blit has to respect.
  if (Rows != nullptr) {
    VOID *rows = nullptr;
    gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_HII_ROW_INFO), &rows);
    *Rows = static_cast<EFI_HII_ROW_INFO *>(rows);
    **Rows = {0, chars - 1, kShortRow, width, kShortRow};
    *RowCount = 1;
  }
  return EFI_SUCCESS;
}

TEST_F(QuietBootScreen, PostTextIsBlittedWithTheBitmapsOwnRows) {
  DrawQuietBootLogo();
  EFI_HII_FONT_PROTOCOL font{ShortRowStringToImage, nullptr, nullptr, nullptr};
  EFI_HANDLE handle = InstallFakeProtocol(EFI_HII_FONT_PROTOCOL_GUID, &font);
  // The board's own font is found first; the short one stands in for it during the call.
  EFI_HANDLE *handles = nullptr;
  UINTN count = 0;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_HII_FONT_PROTOCOL_GUID), nullptr, &count,
                                     &handles),
            EFI_SUCCESS);
  // Keeps the board's interface pointer, which is needed to uninstall it here and to put it back
  // at the end.
  VOID *board = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(handles[0], const_cast<EFI_GUID *>(&EFI_HII_FONT_PROTOCOL_GUID), &board), EFI_SUCCESS);
  const EFI_HANDLE boardHandle = handles[0];
  bs()->FreePool(handles);
  // Makes sure that the first handle is the board's, otherwise the next step would remove the fake
  // font.
  ASSERT_NE(boardHandle, handle);
  ASSERT_EQ(bs()->UninstallProtocolInterface(boardHandle, const_cast<EFI_GUID *>(&EFI_HII_FONT_PROTOCOL_GUID), board),
            EFI_SUCCESS);

  constexpr UINT32 kX = 40, kY = 20, kWhite = 0x00FFFFFF, kBlack = 0;
  // Two glyphs of 8 x 8 at (40, 20) light x 40 to 55 and y 20 to 27. The checks take the last lit
  // row and column and then the first dark ones, at y = 28 and x = 56. The centred logo starts at
  // (112, 84), so it can't disturb them.
  EXPECT_EQ(gPostManagerProtocol.DrawPostText(const_cast<CHAR16 *>(u"AB"), kX, kY, 0, kWhite, kBlack), EFI_SUCCESS);
  EXPECT_EQ(Pixel(kX, kY + kShortRow - 1).Red, 0xFF);
  EXPECT_EQ(Pixel(kX + 2 * kShortGlyph - 1, kY).Red, 0xFF);
  EXPECT_TRUE(IsBlack(Pixel(kX, kY + kShortRow)));  // nothing below the bitmap's rows
  EXPECT_TRUE(IsBlack(Pixel(kX + 2 * kShortGlyph, kY)));
  // An empty string has nothing to draw and still counts as success.
  EXPECT_EQ(gPostManagerProtocol.DrawPostText(const_cast<CHAR16 *>(u""), kX, kY, 0, kWhite, kBlack), EFI_SUCCESS);

  // Puts the board's font back on its own handle, then removes the fake, whose structure is on
  // this function's stack and must not stay registered.
  InstallFakeProtocol(EFI_HII_FONT_PROTOCOL_GUID, board, boardHandle);
  bs()->UninstallProtocolInterface(handle, const_cast<EFI_GUID *>(&EFI_HII_FONT_PROTOCOL_GUID), &font);
}

}  // namespace
}  // namespace vexo::test
