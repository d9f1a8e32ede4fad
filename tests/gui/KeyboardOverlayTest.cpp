// The keyboard overlay over a keyboard of the test's own: the overlay's place and size around
// the keyboard it reports, the drag of its bar that ends back on the screen with the keyboard
// told its new place, a press on the keyboard image that moves nothing, and keyboards whose
// size is no keyboard.
#include <gtest/gtest.h>

#include <uefi/OnScreenKeyboard.h>

#include <utility>
#include <vector>

#include "GuiHarness.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/keyboard/KeyboardBridge.h"
#include "widgets/KeyboardOverlay.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// Reports a fixed place and size, fills its image with one colour (reserved byte 0) and
// records the moves it is told and the image fetches.
struct FakeKeyboard {
  // Has to stay the first member: From turns a protocol pointer straight back into the fake.
  ON_SCREEN_KEYBOARD_PROTOCOL protocol{};
  // The tests' numbers follow from these: a bar of 40 above and a border of 2 beside the keyboard
  // put the overlay at 298,360.
  INT32 top = 400, left = 300;
  UINT32 width = 500, height = 200;
  std::vector<std::pair<INT32, INT32>> moves;  // (top, left)
  // Counts GetImage calls, which lets a test prove that a keyboard of unusable size is never asked
  // for its pixels.
  int fetches = 0;

  static FakeKeyboard *From(ON_SCREEN_KEYBOARD_PROTOCOL *This) { return reinterpret_cast<FakeKeyboard *>(This); }
  static EFI_STATUS EFIAPI Ok(ON_SCREEN_KEYBOARD_PROTOCOL *) { return EFI_SUCCESS; }
  static EFI_STATUS EFIAPI Show(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
    // The fake keeps the protocol's Shown flag itself, here and in Hide.
    This->Shown = TRUE;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Hide(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
    This->Shown = FALSE;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetMode(ON_SCREEN_KEYBOARD_PROTOCOL *, UINTN) { return EFI_SUCCESS; }
  static EFI_STATUS EFIAPI GetSize(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINT32 *w, UINT32 *h) {
    *w = From(This)->width;
    *h = From(This)->height;
    return EFI_SUCCESS;
  }
  // The move is only recorded. top and left stay as they were, so GetPosition goes on reporting
  // the first place and a test must read moves to learn the new one.
  static EFI_STATUS EFIAPI Move(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN, INT32 top, INT32 left) {
    From(This)->moves.emplace_back(top, left);
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetPosition(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN, INT32 *top, INT32 *left) {
    *top = From(This)->top;
    *left = From(This)->left;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetPointer(ON_SCREEN_KEYBOARD_PROTOCOL *, BOARD_POINTER_PROTOCOL *) { return EFI_SUCCESS; }
  // The drawing target is accepted and ignored, so the fake never draws by itself; its pixels come
  // from GetImage alone.
  static EFI_STATUS EFIAPI SetTarget(ON_SCREEN_KEYBOARD_PROTOCOL *, EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINTN) {
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetImage(ON_SCREEN_KEYBOARD_PROTOCOL *This, VOID **pixels) {
    FakeKeyboard *self = From(This);
    ++self->fetches;
    // The caller brings the buffer and it must hold width x height words, 500 x 200 = 100000 at
    // the default size.
    auto *words = static_cast<UINT32 *>(*pixels);
    for (UINTN i = 0; i < (UINTN)self->width * self->height; ++i) words[i] = 0x00336699;
    return EFI_SUCCESS;
  }

  // protocol{} has zeroed the table, so a function not assigned here would be a null pointer when
  // called. Start and Stop share one stub.
  FakeKeyboard() {
    protocol.Start = Ok;
    protocol.Show = Show;
    protocol.Hide = Hide;
    protocol.SetMode = SetMode;
    protocol.GetSize = GetSize;
    protocol.Move = Move;
    protocol.GetPosition = GetPosition;
    protocol.SetPointerSource = SetPointer;
    protocol.Stop = Ok;
    protocol.SetDrawingTarget = SetTarget;
    protocol.GetImage = GetImage;
  }
};
// Guards the cast in From: a member placed before protocol would break the build instead of the
// tests.
static_assert(offsetof(FakeKeyboard, protocol) == 0);

class KeyboardOverlayItem : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    GetPointerDispatcher()->PushRootView(ContentView());
  }
  void Install() {
    // A null handle makes the boot services create a new one for the protocol. They keep the
    // pointer to the fixture's member, which lives until after TearDown.
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(bs()->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&ON_SCREEN_KEYBOARD_PROTOCOL_GUID),
                                             EFI_NATIVE_INTERFACE, &keyboard.protocol),
              EFI_SUCCESS);
  }
  // Null until the first successful open, which the size test uses to tell its first round from
  // the later ones.
  widgets::CKeyboardOverlay *Overlay() { return gToolkit.Keyboard.Overlay; }
  CView *OverlayView() { return Overlay()->GetView(); }

  FakeKeyboard keyboard;
};

TEST_F(KeyboardOverlayItem, FramesTheKeyboardWithABarOfAFifthOfItsHeightAndShowsItsImageOpaque) {
  Install();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  ASSERT_NE(Overlay(), nullptr);
  const INT32 inset = Overlay()->HorizontalInset;
  // A fifth of 200 is 40. The overlay is then 500 + 2 + 2 wide and 40 + 200 + 2 high, plus the
  // insets on both sides.
  EXPECT_EQ(Overlay()->GetBarHeight(), 40);
  EXPECT_EQ(OverlayView()->GetWidth(), 504 + 2 * inset);
  EXPECT_EQ(OverlayView()->GetHeight(), 40 + 2 * Overlay()->VerticalInset + 200 + 2);
  // The keyboard image lies exactly where the keyboard says it is.
  CView *image = Overlay()->GetContentView();
  EXPECT_EQ(image->GetAbsoluteX(), 300);
  EXPECT_EQ(image->GetAbsoluteY(), 400);
  EXPECT_EQ(image->GetWidth(), 500);
  EXPECT_EQ(image->GetHeight(), 200);
  // Opening fetches the whole image once, not once for each step of the layout.
  EXPECT_EQ(keyboard.fetches, 1);
  ASSERT_TRUE(image->GetImage());
  EXPECT_EQ(image->GetImageWidth(), 500);
  // The fake's 0x00336699 gains a top byte of 0xFF on its way into the overlay.
  EXPECT_EQ(image->GetImage()->Pixels()[0], 0xFF336699u);
  EXPECT_EQ(OverlayView()->GetBackgroundColor(), widgets::kKeyboardOverlayColor);
  // The views have to be drawn before the screen is read. 310,410 lies ten pixels inside the
  // image, while 310,370 lies in the bar, which spans rows 360 to 399.
  Pass();
  EXPECT_EQ(Pixel(310, 410), 0xFF336699u);
  EXPECT_EQ(Pixel(310, 370), widgets::kKeyboardOverlayColor);
}

TEST_F(KeyboardOverlayItem, ABarDraggedOffTheRightEdgeIsPutBackAndTheKeyboardToldItsPlace) {
  Install();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  PassUntilIdle();
  const INT32 barX = 400, barY = 400 - 20;  // the middle of the bar
  Press(barX, barY);
  PassUntilIdle();
  EXPECT_TRUE(Overlay()->IsDragging());
  Move(barX + 400, barY + 30);
  PassUntilIdle();
  // During the drag the overlay may leave the screen: leaving the insets aside, 298 + 400 + 504 =
  // 1202. It is put back only on release.
  EXPECT_GT(OverlayView()->GetAbsoluteX() + OverlayView()->GetWidth(), 1024);
  Release(barX + 400, barY + 30);
  PassUntilIdle();
  EXPECT_FALSE(Overlay()->IsDragging());
  EXPECT_FALSE(Overlay()->MoveMode);
  const INT32 x = OverlayView()->GetAbsoluteX(), y = OverlayView()->GetAbsoluteY();
  EXPECT_EQ(x + OverlayView()->GetWidth(), 1024);
  // Only the axis that ran off is corrected. Downwards the overlay ends at 390 + 242 = 632, well
  // within 768, so the 30 pixels of the drag remain.
  EXPECT_EQ(y, 360 + 30);
  ASSERT_FALSE(keyboard.moves.empty());
  CView *content = Overlay()->GetItemContentView();
  // The keyboard is told where its image now lies, not where the overlay starts: below the bar and
  // inside the border, so its top becomes 390 + 40 = 430.
  EXPECT_EQ(keyboard.moves.back(), std::make_pair(content->GetAbsoluteY() + 40, content->GetAbsoluteX() + 2));
  EXPECT_EQ(keyboard.moves.back().second, 1024 - 502 + Overlay()->HorizontalInset);
}

TEST_F(KeyboardOverlayItem, APressOnTheKeyboardImageDoesNotMoveTheOverlay) {
  Install();
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  PassUntilIdle();
  // The image's edge: not over the keyboard for the pointer, so the overlay gets the press.
  Press(300, 450);
  PassUntilIdle();
  EXPECT_TRUE(Overlay()->IsPressed());
  // Row 450 is below the bar, which ends at 400, so the press counts for the overlay but starts no
  // drag.
  EXPECT_FALSE(Overlay()->IsDragging());
  // Had a drag begun, this move of 200,-150 would have carried the overlay to 498,210.
  Move(500, 300);
  PassUntilIdle();
  Release(500, 300);
  PassUntilIdle();
  EXPECT_EQ(OverlayView()->GetAbsoluteX(), 298);
  EXPECT_EQ(OverlayView()->GetAbsoluteY(), 360);
}

TEST_F(KeyboardOverlayItem, AKeyboardOfNoSizeOrLargerThanTheScreenFetchesAndShowsNothing) {
  // Each pair breaks one limit only: a zero on either axis, then one pixel more than the 1024 x
  // 768 screen on either axis.
  const std::pair<UINT32, UINT32> sizes[] = {{0, 200}, {500, 0}, {1025, 200}, {500, 769}};
  for (const auto &[width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    keyboard.width = width;
    keyboard.height = height;
    // The first round installs and opens the keyboard. Later rounds update the same overlay,
    // because another toggle would hide the keyboard rather than measure it again.
    if (Overlay() == nullptr) {
      Install();
      ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
    } else {
      widgets::UpdateKeyboardOverlay(Overlay(), TRUE, nullptr, 0);
    }
    // The counter is not reset between rounds, so it covers the earlier sizes too.
    EXPECT_EQ(keyboard.fetches, 0);
    EXPECT_FALSE(Overlay()->GetContentView()->GetImage());
    // Without a usable height there is no fifth to take, and the bar falls back to its default.
    EXPECT_EQ(Overlay()->GetBarHeight(), widgets::kKeyboardBarDefault);
  }
}

}  // namespace
