// The on-screen keyboard bridge with the board's host keyboard: the toggle against a field's
// show and hide, the pointer at the keyboard's edge and just inside it, the keyboard's whole
// image and one pressed key reaching the overlay, the session's end, and no keyboard at all.
#include <gtest/gtest.h>

#include <uefi/OnScreenKeyboard.h>

#include <vector>

#include "GuiHarness.h"
#include "InputScene.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/keyboard/KeyboardBridge.h"
#include "toolkit/session/GraphicalSession.h"
#include "widgets/KeyboardOverlay.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// The fixture leaves the keyboard out of SetUp, so each test chooses whether one is installed; the
// test without a keyboard relies on that. Tests then drive the bridge's functions and compare the
// host keyboard's own state with what the overlay holds.
class KeyboardBridge : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    // The dispatcher sends pointer events into its root view, so without this push a press on the
    // overlay would reach nothing.
    GetPointerDispatcher()->PushRootView(ContentView());
  }
  host::OnScreenKeyboard &Keys() { return Console().OnScreenKeys(); }
  // ASSERT_EQ returns from the function it stands in, so the helper has to return void.
  void InstallKeyboard() { ASSERT_EQ(Console().InstallOnScreenKeyboard(st()), EFI_SUCCESS); }
  // Goes through the overlay pointer, which is null until the bridge has opened a keyboard; call
  // it only after a successful toggle or show.
  CView *OverlayImage() { return gToolkit.Keyboard.Overlay->GetContentView(); }
  // The overlay image's pixel at a point of the keyboard.
  UINT32 OverlayPixel(INT32 x, INT32 y) {
    // A missing image gives 0, which can't equal a KeyboardPixel because that always has its top
    // byte set. A comparison between the two therefore fails instead of passing by accident.
    const ImageRef &image = OverlayImage()->GetImage();
    return image ? image->Row(y)[x] : 0;
  }
  // The keyboard's image is stored row by row, Width pixels to a row. The top byte is set because
  // the overlay holds its pixels opaque.
  UINT32 KeyboardPixel(INT32 x, INT32 y) { return Keys().Image()[(size_t)y * Keys().Width() + x] | 0xFF000000u; }
};

// The order matters: a field's show and hide come first while the user's toggle is on, then again
// after a second toggle has switched it off. Only in the second round may the hide take the
// keyboard away. The field's show still changes the mode in both rounds, 1 giving digits and 3
// giving text.
TEST_F(KeyboardBridge, AKeyboardToggledOnStaysThroughAFieldsShowAndHide) {
  InstallKeyboard();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_TRUE(Keys().Shown());
  EXPECT_EQ(ShowOnScreenKeyboard(1), EFI_SUCCESS);
  EXPECT_EQ(Keys().Mode(), ON_SCREEN_KEYBOARD_MODE_DIGITS);
  EXPECT_EQ(HideOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_TRUE(Keys().Shown());
  EXPECT_TRUE(gToolkit.Keyboard.OverlayView->IsVisible());
  // Shown for a field alone, the field's loss of focus hides it.
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_FALSE(Keys().Shown());
  EXPECT_EQ(ShowOnScreenKeyboard(3), EFI_SUCCESS);
  EXPECT_EQ(Keys().Mode(), ON_SCREEN_KEYBOARD_MODE_TEXT);
  EXPECT_TRUE(Keys().Shown());
  EXPECT_EQ(HideOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_FALSE(Keys().Shown());
  EXPECT_FALSE(gToolkit.Keyboard.OverlayView->IsVisible());
  // Hiding also drops the text mode set by the show, so the next field starts from a keyboard that
  // is off.
  EXPECT_EQ(Keys().Mode(), ON_SCREEN_KEYBOARD_MODE_OFF);
}

// Both vertical edges are outside: the check holds for left < x < left + width. A keyboard at 300
// and 500 wide would take 301 but neither 300 nor 800.
TEST_F(KeyboardBridge, ThePointerOnTheLeftEdgeIsTheGuisAndOnePixelInsideIsTheKeyboards) {
  InstallKeyboard();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  PassUntilIdle();
  // Half way down the keyboard, so the horizontal position alone decides the results below.
  const INT32 left = Keys().Left(), middle = Keys().Top() + (INT32)Keys().Height() / 2;
  EXPECT_FALSE(IsPointerOverKeyboard(left, middle));
  EXPECT_TRUE(IsPointerOverKeyboard(left + 1, middle));
  EXPECT_FALSE(IsPointerOverKeyboard(left + (INT32)Keys().Width(), middle));
  Press(left, middle);
  PassUntilIdle();
  // On the edge the press belongs to the GUI, so the manager holds the button and the overlay,
  // which reaches that pixel, is pressed.
  EXPECT_TRUE(Manager()->PrimaryHeld);
  EXPECT_TRUE(gToolkit.Keyboard.Overlay->IsPressed());
  // Released before the second press; a button still held would leave PrimaryHeld set and spoil
  // the check one pixel further in.
  Release(left, middle);
  PassUntilIdle();
  Press(left + 1, middle);
  PassUntilIdle();
  EXPECT_FALSE(Manager()->PrimaryHeld);
  EXPECT_FALSE(gToolkit.Keyboard.Overlay->IsPressed());
  Release(left + 1, middle);
  PassUntilIdle();
}

TEST_F(KeyboardBridge, TheWholeKeyboardAndOnePressedKeyReachTheOverlayImage) {
  InstallKeyboard();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  PassUntilIdle();
  ASSERT_EQ((UINT32)OverlayImage()->GetImageWidth(), Keys().Width());
  ASSERT_EQ((UINT32)OverlayImage()->GetImageHeight(), Keys().Height());
  // Every seventh pixel of every seventh row is compared, enough to catch a shifted or wrongly
  // strided copy. The assertion stops at the first mismatch and prints its position.
  for (INT32 y = 0; y < (INT32)Keys().Height(); y += 7) {
    for (INT32 x = 0; x < (INT32)Keys().Width(); x += 7) ASSERT_EQ(OverlayPixel(x, y), KeyboardPixel(x, y)) << x << "," << y;
  }
  // KeyCentre answers in screen pixels, which Press takes as they are; the overlay's image starts
  // at the keyboard's corner, so left and top come off before a pixel is read.
  INT32 ax = 0, ay = 0, sx = 0, sy = 0;
  ASSERT_TRUE(Keys().KeyCentre("A", &ax, &ay));
  ASSERT_TRUE(Keys().KeyCentre("S", &sx, &sy));
  const INT32 left = Keys().Left(), top = Keys().Top();
  const UINT32 before = OverlayPixel(ax - left, ay - top - 10);
  // S is sampled before the press too, so a redraw that spills over from A would show as a change
  // here.
  const UINT32 neighbour = OverlayPixel(sx - left, sy - top - 10);
  Press(ax, ay);
  PassUntilIdle();
  // The pressed key was blitted out of the keyboard's whole image: its pixels, and no others.
  const UINT32 pressed = OverlayPixel(ax - left, ay - top - 10);
  EXPECT_NE(pressed, before);
  EXPECT_EQ(pressed, KeyboardPixel(ax - left, ay - top - 10));
  EXPECT_EQ(OverlayPixel(sx - left, sy - top - 10), neighbour);
  Release(ax, ay);
  PassUntilIdle();
  // The release has to be drawn as well: the pixel returns to its value from before the press.
  EXPECT_EQ(OverlayPixel(ax - left, ay - top - 10), before);
}

// As the keyboard itself would call its drawing target: a read into a larger buffer at an offset,
// and a write that reaches past the keyboard's corner.
TEST_F(KeyboardBridge, TheDrawingTargetReadsAtTheBufferOffsetAndWritesOnlyInsideTheKeyboard) {
  InstallKeyboard();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  EFI_GRAPHICS_OUTPUT_PROTOCOL *target = &gToolkit.Keyboard.DrawingSubstitute;
  const INT32 left = Keys().Left(), top = Keys().Top();
  // Blt takes its stride in bytes: 64 pixels of 4 bytes make 256. The buffer is wider than the
  // copied block, so the stride can't be left at 0.
  constexpr UINTN kStride = 64 * sizeof(UINT32);
  // The fill value marks pixels the read must leave alone.
  std::vector<UINT32> buffer(64 * 32, 0x12345678u);
  // The source is given in screen pixels, the destination in buffer pixels. A block of 16 x 8 at
  // 5,3 fills columns 5 to 20 and rows 3 to 10, so its last pixel comes from 10 + 15, 20 + 7,
  // which is 25,27 of the keyboard. Column 4 and row 11 keep the fill value.
  ASSERT_EQ(target->Blt(target, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(buffer.data()), EfiBltVideoToBltBuffer,
                        (UINTN)left + 10, (UINTN)top + 20, 5, 3, 16, 8, kStride),
            EFI_SUCCESS);
  EXPECT_EQ(buffer[3 * 64 + 4], 0x12345678u);
  EXPECT_EQ(buffer[3 * 64 + 5], KeyboardPixel(10, 20));
  EXPECT_EQ(buffer[10 * 64 + 20], KeyboardPixel(25, 27));
  EXPECT_EQ(buffer[11 * 64 + 5], 0x12345678u);

  // 8 x 8 white over the bottom-right corner: only the 4 x 4 inside lands.
  std::vector<UINT32> white(8 * 8, 0x00FFFFFFu);
  const INT32 right = left + (INT32)Keys().Width(), bottom = top + (INT32)Keys().Height();
  // Here the stride may be 0, since the block uses the whole 8-pixel width of its buffer from the
  // first pixel on.
  ASSERT_EQ(target->Blt(target, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(white.data()), EfiBltBufferToVideo, 0,
                        0, (UINTN)right - 4, (UINTN)bottom - 4, 8, 8, 0),
            EFI_SUCCESS);
  const INT32 w = (INT32)Keys().Width(), h = (INT32)Keys().Height();
  // The white went in with a top byte of 0 and comes out with 0xFF: the target makes written
  // pixels opaque.
  EXPECT_EQ(OverlayPixel(w - 1, h - 1), 0xFFFFFFFFu);
  EXPECT_EQ(OverlayPixel(w - 4, h - 4), 0xFFFFFFFFu);
  // One pixel up and left of the written block, so still the keyboard's own.
  EXPECT_EQ(OverlayPixel(w - 5, h - 5), KeyboardPixel(w - 5, h - 5));
  EXPECT_EQ(OverlayImage()->GetImageWidth(), w);
}

TEST_F(KeyboardBridge, WithoutTheKeyboardEveryOperationFailsWithTheLocateStatusAndNothingIsDrawn) {
  // Children are counted before any call, so that an overlay added by a failing open would show up
  // in the second count.
  const UINTN children = [&] {
    UINTN n = 0;
    for (CView *v = ContentView()->GetFirstChild(); v != nullptr; v = v->GetNextSibling()) ++n;
    return n;
  }();
  EXPECT_EQ(OpenKeyboardBridge(), EFI_NOT_FOUND);
  EXPECT_EQ(ToggleOnScreenKeyboard(), EFI_NOT_FOUND);
  EXPECT_EQ(ShowOnScreenKeyboard(3), EFI_NOT_FOUND);
  // Hiding succeeds even here: with no keyboard open there is nothing to hide.
  EXPECT_EQ(HideOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_FALSE(IsPointerOverKeyboard(500, 600));
  EXPECT_EQ(gToolkit.Keyboard.Overlay, nullptr);
  UINTN after = 0;
  for (CView *v = ContentView()->GetFirstChild(); v != nullptr; v = v->GetNextSibling()) ++after;
  EXPECT_EQ(after, children);
}

TEST_F(KeyboardBridge, TheSessionsEndClosesTheKeyboard) {
  InstallKeyboard();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  EndGraphicalSession();
  EXPECT_FALSE(Keys().Shown());
  // The bridge lets go of the protocol, so the toggle below has to open the keyboard afresh.
  EXPECT_EQ(gToolkit.Keyboard.Keyboard, nullptr);
  // The point lies within the keyboard's rectangle, yet a closed keyboard no longer takes the
  // pointer.
  EXPECT_FALSE(IsPointerOverKeyboard(Keys().Left() + 10, Keys().Top() + 10));
  // The next show opens it again.
  EXPECT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_TRUE(Keys().Shown());
}

}  // namespace
