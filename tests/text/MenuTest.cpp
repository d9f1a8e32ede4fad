/*
 * Drives the text popup menu with scripted keys and checks the returned status and the index of
 * the chosen item. A timer types the keys while the menu call waits, so a script has to end with a
 * key that closes the menu. The items name their texts by string id, which the fixture's string
 * store resolves.
 */
#include "TextFixture.h"
#include "engine/text/TextMenu.h"

namespace vexo::test {
namespace {

class MenuTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    hii_.Set(401, u"Boot menu");
    hii_.Set(410, u"First drive");
    hii_.Set(411, u"Disabled drive");
    hii_.Set(412, u"Network");
    hii_.Set(413, u"Hidden shell");
  }
  PopupItem Item(EFI_STRING_ID id, PopupItemState state, UINT16 scan = 0) {
    PopupItem item{};
    item.StringId = id;
    item.State = static_cast<UINT8>(state);
    item.HotKeyScanCode = scan;
    return item;
  }
  // Index 1 has string id 0 and serves as the separator, 2 is disabled and 4 is hidden, so the
  // arrows can stop only at 0 and 3. Down from 0 lands on 3, and a second down wraps to 0.
  PopupItem items_[5] = {Item(410, PopupItemState::Normal), Item(0, PopupItemState::Normal),
                         Item(411, PopupItemState::Disabled), Item(412, PopupItemState::Normal),
                         Item(413, PopupItemState::Hidden, SCAN_F5)};
};

TEST_F(MenuTest, ArrowsSkipSeparatorsAndDisabledItemsAndWrap) {
  struct Case {
    std::vector<ScriptKey> keys;
    EFI_STATUS status;
    UINT16 index;
  } cases[] = {
      {{{SCAN_DOWN, 0}, {0, CHAR_CARRIAGE_RETURN}}, EFI_SUCCESS, 3},
      {{{SCAN_DOWN, 0}, {SCAN_DOWN, 0}, {0, CHAR_CARRIAGE_RETURN}}, EFI_SUCCESS, 0},
      {{{SCAN_UP, 0}, {0, CHAR_CARRIAGE_RETURN}}, EFI_SUCCESS, 3},
      {{{SCAN_F5, 0}}, EFI_SUCCESS, 4},  // a hidden item's hot key chooses it
      {{{SCAN_ESC, 0}}, EFI_ABORTED, 0},
  };
  for (const Case &c : cases) {
    ScriptFrom(c.keys);
    // Reset for each case: the escape case expects 0, which the 4 chosen by the hot key just
    // before would spoil.
    UINT16 index = 0;
    EXPECT_EQ(ShowTextPopupMenu(nullptr, 401, 0, items_, 5, &index), c.status);
    EXPECT_EQ(index, c.index);
  }
}

TEST_F(MenuTest, ExitKeyItemReplacesEscape) {
  items_[4] = Item(413, PopupItemState::HiddenExitKey, SCAN_F10);
  ScriptFrom({{SCAN_ESC, 0}, {SCAN_F10, 0}});
  UINT16 index = 0;
  EXPECT_EQ(ShowTextPopupMenu(nullptr, 401, 0, items_, 5, &index), EFI_ABORTED);
  EXPECT_EQ(KeysTyped(), 2u);  // escape did not end the menu
}

TEST_F(MenuTest, EveryItemHiddenIsUnsupported) {
  PopupItem hidden[2] = {Item(410, PopupItemState::Hidden), Item(412, PopupItemState::Hidden)};
  UINT16 index = 0;
  EXPECT_EQ(ShowTextPopupMenu(nullptr, 401, 0, hidden, 2, &index), EFI_UNSUPPORTED);
  EXPECT_EQ(ShowTextPopupMenu(nullptr, 401, 0, nullptr, 2, &index), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vexo::test
