// The board's on-screen keyboard over the demo board's Main form: a click on the asset-tag field
// shows it over the page, a tapped key types into the field, a drag of the overlay's bar keeps
// the pointer with the setup and moves the keyboard with it, and hiding it restores the page; a
// keyboard toggled on stays through the field's focus and its loss.
#include <gtest/gtest.h>

#include <vector>

#include "BoardFormPage.h"
#include "lib/Utf16.h"
#include "toolkit/keyboard/KeyboardBridge.h"
#include "widgets/EditBox.h"
#include "widgets/KeyboardOverlay.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class BoardKeyboard : public BoardFormPage {
 protected:
  void SetUp() override {
    BoardFormPage::SetUp();
    ASSERT_EQ(Console().InstallOnScreenKeyboard(st()), EFI_SUCCESS);
    GetPointerDispatcher()->PushRootView(ContentView());
    BuildMainPage(board::kFormMain);
    Show(&page_);
    PassUntilIdle();
    Pass();
  }
  host::OnScreenKeyboard &Keys() { return Console().OnScreenKeys(); }
  widgets::CEditBox *AssetTag() {
    LayoutNode *node = LastValueNode(&list_, ControlType::String);
    EXPECT_NE(node, nullptr);
    return node != nullptr ? static_cast<widgets::CEditBox *>(static_cast<CSetupItem *>(node->Widget)) : nullptr;
  }
  void ClickOn(CView *view) {
    Click(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
    PassUntilIdle();
  }
  void ClickKey(const char *label) {
    INT32 x = 0, y = 0;
    ASSERT_TRUE(Keys().KeyCentre(label, &x, &y));
    Click(x, y);
    PassUntilIdle();
  }
  std::vector<UINT32> Area(INT32 left, INT32 top, UINT32 width, UINT32 height) {
    std::vector<UINT32> pixels;
    for (UINT32 y = 0; y < height; y += 5) {
      for (UINT32 x = 0; x < width; x += 5) pixels.push_back(Pixel(left + x, top + y));
    }
    return pixels;
  }
};

TEST_F(BoardKeyboard, TheAssetTagFieldTypesWithTheKeyboardThatItsBarDrags) {
  widgets::CEditBox *field = AssetTag();
  ASSERT_NE(field, nullptr);
  CView *view = field->GetView();
  ASSERT_TRUE(view->IsOnScreen());

  // Where the text keyboard will stand, as the page shows it now.
  const INT32 left = (1024 - 576) / 2, top = 768 - 216 - 24;
  // The page where the keyboard is dragged to, above the rows whose focus look changes.
  const std::vector<UINT32> page = Area(left - 150, top - 300, 576, 90);
  ASSERT_NE(page, std::vector<UINT32>(page.size(), 0u));

  ClickOn(view);
  Pass();
  ASSERT_TRUE(Keys().Shown());
  EXPECT_EQ(Keys().Mode(), ON_SCREEN_KEYBOARD_MODE_TEXT);
  ASSERT_EQ(Keys().Left(), left);
  ASSERT_EQ(Keys().Top(), top);
  EXPECT_EQ(Focused(), view);
  // The keyboard's image is on the screen over the page, and stays over it when the page is
  // shown again.
  EXPECT_EQ(Pixel(left + 4, top + 4), Keys().Image()[4 * Keys().Width() + 4] | 0xFF000000u);
  Show(&page_);
  EXPECT_EQ(ContentView()->GetLastChild(), gToolkit.Keyboard.OverlayView);
  Pass();
  EXPECT_EQ(Pixel(left + 4, top + 4), Keys().Image()[4 * Keys().Width() + 4] | 0xFF000000u);

  const std::u16string before = field->GetShownText();
  ClickKey("A");
  EXPECT_EQ(std::u16string(field->GetShownText()), before + u"A");
  EXPECT_TRUE(Keys().Shown());
  EXPECT_EQ(Focused(), view);

  // A press on the bar is the setup's: it drags the overlay, and the keyboard follows.
  widgets::CKeyboardOverlay *overlay = gToolkit.Keyboard.Overlay;
  const INT32 barX = left + 100, barY = top - overlay->GetBarHeight() / 2;
  Press(barX, barY);
  PassUntilIdle();
  EXPECT_TRUE(Manager()->PrimaryHeld);
  EXPECT_TRUE(overlay->IsDragging());
  Move(barX - 150, barY - 300);
  PassUntilIdle();
  Release(barX - 150, barY - 300);
  PassUntilIdle();
  EXPECT_TRUE(Keys().Shown());
  EXPECT_EQ(Keys().Left(), left - 150);
  EXPECT_EQ(Keys().Top(), top - 300);
  EXPECT_EQ(overlay->GetContentView()->GetAbsoluteX(), Keys().Left());
  EXPECT_EQ(overlay->GetContentView()->GetAbsoluteY(), Keys().Top());
  Pass();
  EXPECT_NE(Area(left - 150, top - 300, 576, 90), page);
  ClickKey("B");
  EXPECT_EQ(std::u16string(field->GetShownText()), before + u"AB");

  // Hidden, the page shows again where the keyboard stood.
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  EXPECT_FALSE(Keys().Shown());
  Pass();
  EXPECT_EQ(Area(left - 150, top - 300, 576, 90), page);
}

// The top menu's toggle: the keyboard shows over the page, a field focused then keeps it and
// its loss of focus does not hide it; the toggle hides it and the page is back.
TEST_F(BoardKeyboard, AKeyboardToggledOnTypesIntoTheFieldAndOnlyTheToggleHidesIt) {
  widgets::CEditBox *field = AssetTag();
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  Pass();
  ASSERT_TRUE(Keys().Shown());
  const INT32 left = Keys().Left(), top = Keys().Top();
  EXPECT_EQ(Pixel(left + 4, top + 4), Keys().Image()[4 * Keys().Width() + 4] | 0xFF000000u);
  ClickOn(field->GetView());
  ASSERT_EQ(Focused(), field->GetView());
  const std::u16string before = field->GetShownText();
  ClickKey("A");
  EXPECT_EQ(std::u16string(field->GetShownText()), before + u"A");
  // The field loses the focus to the one above it.
  Key(SCAN_UP);
  PassUntilIdle();
  EXPECT_NE(Focused(), field->GetView());
  EXPECT_TRUE(Keys().Shown());
  ASSERT_EQ(ToggleOnScreenKeyboard(), EFI_SUCCESS);
  Pass();
  EXPECT_FALSE(Keys().Shown());
  EXPECT_NE(Pixel(left + 4, top + 4), Keys().Image()[4 * Keys().Width() + 4] | 0xFF000000u);
}

}  // namespace
