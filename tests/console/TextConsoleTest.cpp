#include <gtest/gtest.h>

#include "console/GraphicsOutput.h"
#include "console/TextConsole.h"
#include "console/TextPalette.h"

namespace vexo::host {
namespace {

bool Is(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &c) {
  return p.Blue == c.Blue && p.Green == c.Green && p.Red == c.Red;
}

// Counts foreground pixels inside one cell.
int InkIn(const FrameBuffer &fb, UINT32 x0, UINT32 y0, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &fg) {
  int n = 0;
  for (UINT32 y = y0; y < y0 + kCellHeight; ++y)
    for (UINT32 x = x0; x < x0 + kCellWidth; ++x) n += Is(fb.At(x, y), fg);
  return n;
}

TEST(TextConsoleTest, TextAt100x31LandsInCentredCells) {
  GraphicsOutputDevice display;  // 1024 x 768
  TextConsole text(display);
  auto *out = text.Protocol();
  UINTN columns = 0, rows = 0;
  ASSERT_EQ(out->QueryMode(out, 2, &columns, &rows), EFI_SUCCESS);
  ASSERT_EQ(columns, 100u);
  ASSERT_EQ(rows, 31u);
  ASSERT_EQ(out->SetMode(out, 2), EFI_SUCCESS);
  ASSERT_EQ(out->EnableCursor(out, FALSE), EFI_SUCCESS);
  ASSERT_EQ(out->SetAttribute(out, EFI_TEXT_ATTR(EFI_YELLOW, EFI_BLUE)), EFI_SUCCESS);
  ASSERT_EQ(out->SetCursorPosition(out, 10, 5), EFI_SUCCESS);
  ASSERT_EQ(out->OutputString(out, const_cast<CHAR16 *>(u"H")), EFI_SUCCESS);

  // 100 x 31 cells of 8 x 19 take 800 x 589 pixels, centred: origin (112, 89).
  EXPECT_EQ(text.CellX(10), 112u + 80u);
  EXPECT_EQ(text.CellY(5), 89u + 95u);
  const FrameBuffer &fb = display.Screen();
  const auto yellow = kTextPalette[EFI_YELLOW], blue = kTextPalette[EFI_BLUE];
  EXPECT_GT(InkIn(fb, 192, 184, yellow), 10);
  EXPECT_TRUE(Is(fb.At(192, 184), blue));            // cell background
  EXPECT_EQ(InkIn(fb, 200, 184, yellow), 0);         // next cell is untouched
  EXPECT_TRUE(Is(fb.At(200, 184), EFI_GRAPHICS_OUTPUT_BLT_PIXEL{}));
  EXPECT_EQ(InkIn(fb, 192, 184 - kCellHeight, yellow), 0);
  EXPECT_EQ(out->Mode->CursorColumn, 11);
  EXPECT_EQ(text.ScreenLines()[5], std::string(10, ' ') + "H");
}

TEST(TextConsoleTest, ModesFollowTheResolution) {
  DisplayOptions small;
  small.initialMode = 0;  // 800 x 600
  GraphicsOutputDevice display(small);
  TextConsole text(display);
  auto *out = text.Protocol();
  UINTN c = 0, r = 0;
  EXPECT_EQ(out->QueryMode(out, 0, &c, &r), EFI_SUCCESS);
  EXPECT_EQ(out->QueryMode(out, 1, &c, &r), EFI_UNSUPPORTED);  // 80 x 50 needs 950 rows of pixels
  EXPECT_EQ(out->QueryMode(out, 2, &c, &r), EFI_SUCCESS);
  EXPECT_EQ(out->QueryMode(out, 3, &c, &r), EFI_UNSUPPORTED);  // nothing larger than 100 x 31 fits
  EXPECT_EQ(out->SetMode(out, 1), EFI_UNSUPPORTED);

  ASSERT_EQ(display.SetMode(3), EFI_SUCCESS);  // 1920 x 1080
  ASSERT_EQ(out->QueryMode(out, 3, &c, &r), EFI_SUCCESS);
  EXPECT_EQ(c, 240u);
  EXPECT_EQ(r, 56u);
  EXPECT_EQ(out->SetAttribute(out, 0x80), EFI_UNSUPPORTED);
  EXPECT_EQ(out->SetCursorPosition(out, 80, 0), EFI_UNSUPPORTED);
}

TEST(TextConsoleTest, WrapsScrollsAndDrawsBoxLinesAcrossCells) {
  GraphicsOutputDevice display;
  TextConsole text(display);
  auto *out = text.Protocol();
  out->EnableCursor(out, FALSE);
  out->SetCursorPosition(out, 0, 24);
  out->OutputString(out, const_cast<CHAR16 *>(u"bottom\r\n"));
  std::vector<std::string> lines = text.ScreenLines();
  EXPECT_EQ(lines[23], "bottom");  // the line feed on the last row scrolled it up
  EXPECT_EQ(lines[24], "");

  // A vertical box line touches the top and bottom pixel rows of its cell, so rows join.
  out->SetCursorPosition(out, 3, 2);
  CHAR16 bar[] = {BOXDRAW_VERTICAL, 0};
  out->OutputString(out, bar);
  const auto grey = kTextPalette[EFI_LIGHTGRAY];
  const UINT32 x0 = text.CellX(3), y0 = text.CellY(2);
  bool top = false, bottom = false;
  for (UINT32 x = x0; x < x0 + kCellWidth; ++x) {
    top |= Is(display.Screen().At(x, y0), grey);
    bottom |= Is(display.Screen().At(x, y0 + kCellHeight - 1), grey);
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
}

TEST(TextConsoleTest, GraphicsModeKeepsTextInTheShadowUntilTextModeReturns) {
  GraphicsOutputDevice display;
  TextConsole text(display);
  auto *out = text.Protocol();
  out->EnableCursor(out, FALSE);
  text.SetDrawing(false);
  out->OutputString(out, const_cast<CHAR16 *>(u"hidden"));
  const auto grey = kTextPalette[EFI_LIGHTGRAY];
  EXPECT_EQ(InkIn(display.Screen(), text.CellX(0), text.CellY(0), grey), 0);
  EXPECT_EQ(text.ScreenLines()[0], "hidden");
  text.SetDrawing(true);
  EXPECT_GT(InkIn(display.Screen(), text.CellX(0), text.CellY(0), grey), 10);
}

}  // namespace
}  // namespace vexo::host

namespace vexo::host {
namespace {

// A picture drawn over the cursor (a logo, a restored screen) stays as drawn when the cursor
// moves away: no stray cursor is left on it, and on plain text the cell comes back whole.
TEST(TextConsoleTest, TheCursorLeavesNoTraceWhenItMoves) {
  GraphicsOutputDevice display;
  TextConsole text(display);
  auto *out = text.Protocol();
  ASSERT_EQ(out->EnableCursor(out, TRUE), EFI_SUCCESS);
  ASSERT_EQ(out->SetCursorPosition(out, 0, 0), EFI_SUCCESS);
  FrameBuffer &fb = display.Screen();
  const UINT32 x = text.CellX(0), y = text.CellY(0) + kCellHeight - 1;
  EXPECT_TRUE(Is(fb.At(x, y), kTextPalette[EFI_LIGHTGRAY]));  // the cursor's line

  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL picture{0x40, 0x20, 0x10, 0};
  for (UINT32 py = text.CellY(0); py < text.CellY(0) + kCellHeight; ++py)
    for (UINT32 px = x; px < x + kCellWidth; ++px) fb.At(px, py) = picture;
  ASSERT_EQ(out->SetCursorPosition(out, 5, 5), EFI_SUCCESS);
  EXPECT_TRUE(Is(fb.At(x, y), picture));

  ASSERT_EQ(out->SetCursorPosition(out, 6, 5), EFI_SUCCESS);
  EXPECT_TRUE(Is(fb.At(text.CellX(5), text.CellY(5) + kCellHeight - 1), EFI_GRAPHICS_OUTPUT_BLT_PIXEL{}));
}

// ClearScreen clears the whole display, as a firmware text console does: a logo drawn before
// does not frame the text. In graphics mode the screen is left to whoever draws it.
TEST(TextConsoleTest, ClearScreenClearsAroundTheTextAreaOnlyInTextMode) {
  GraphicsOutputDevice display;
  TextConsole text(display);
  auto *out = text.Protocol();
  FrameBuffer &fb = display.Screen();
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL logo{0x80, 0x30, 0x10, 0};
  fb.At(2, 2) = logo;
  text.SetDrawing(false);
  ASSERT_EQ(out->ClearScreen(out), EFI_SUCCESS);
  EXPECT_TRUE(Is(fb.At(2, 2), logo));
  text.SetDrawing(true);
  ASSERT_EQ(out->SetAttribute(out, EFI_TEXT_ATTR(EFI_WHITE, EFI_BLUE)), EFI_SUCCESS);
  ASSERT_EQ(out->ClearScreen(out), EFI_SUCCESS);
  EXPECT_TRUE(Is(fb.At(2, 2), kTextPalette[EFI_BLUE]));
  EXPECT_TRUE(Is(fb.At(fb.Width() - 1, fb.Height() - 1), kTextPalette[EFI_BLUE]));
}

}  // namespace
}  // namespace vexo::host
