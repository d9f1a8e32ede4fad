// The graphical boot menu in a session on the demo board: the entries that are not disabled
// by name, in order, and the shown position stepping over hidden entries.
#include <uefi/SimpleText.h>

#include "DialogSession.h"
#include "boot/options/BootOptionLists.h"
#include "platform/host/loader/BootMedia.h"
#include "lib/DevicePathLib.h"
#include "pages/PagesState.h"
#include "pages/bootmenu/BootMenuPage.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// A shown position is the entry index after the hidden entries at or before it.
TEST(BootMenuPositions, StepOverTheHiddenEntries) {
  struct Case {
    std::vector<UINT8> hidden;
    UINT32 position;
    UINT16 entry;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 0}, {{1, 0, 0}, 0, 1}, {{1, 1, 0}, 0, 2}, {{0, 1, 0}, 1, 2},
      {{1, 0, 1, 0}, 1, 3}, {{0, 0}, 2, 2},  // beyond the shown entries: none
      {{1, 1}, 0, 2},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(BootMenuEntryOfPosition(c.hidden.data(), (UINT16)c.hidden.size(), c.position), c.entry)
        << "position " << c.position;
  }
}

class BootMenu : public DialogSession {
 protected:
  void WriteOptions(const std::vector<std::pair<const char16_t *, UINT32>> &options) {
    const std::vector<UINT8> path = MakeFileDevicePath(nullptr, u"\\EFI\\BOOT\\BOOTX64.EFI");
    std::vector<UINT16> order;
    for (UINT16 i = 0; i < options.size(); ++i) {
      ASSERT_EQ(host::WriteBootOption(rt(), 0x10 + i, options[i].second, options[i].first, path), EFI_SUCCESS);
      order.push_back(0x10 + i);
    }
    ASSERT_EQ(host::WriteBootOrder(rt(), order), EFI_SUCCESS);
  }
};

// A disabled option is left out of the list; the others keep their order.
TEST_F(BootMenu, ListsTheEntriesThatAreNotDisabled) {
  WriteOptions({{u"First", 0}, {u"Second", LOAD_OPTION_ACTIVE}, {u"Third", LOAD_OPTION_ACTIVE}});
  std::vector<std::u16string> names;
  std::vector<UINT8> hidden;
  bool shown = false;
  const Steps steps = Join({{
      [&] {
        PassUntilIdle();
        ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
        EXPECT_EQ(ShowBootMenu(), EFI_SUCCESS);
      },
      [&] {
        shown = gToolkit.Pages.ShownRoot == BootMenuRoot() && Shows("Boot Menu");
        const BootMenuState &menu = gPages.BootMenu;
        for (UINTN i = 0; i < menu.Names.Count; ++i) names.emplace_back((const char16_t *)menu.Names.Items[i]);
        if (menu.Hidden != nullptr) hidden.assign(menu.Hidden, menu.Hidden + menu.EntryCount);
        Key(SCAN_ESC);
      }},
      Idle(3),
      {[&] { EXPECT_NE(gToolkit.Pages.ShownRoot, BootMenuRoot()); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(shown) << Dump();
  ASSERT_GE(hidden.size(), 3u);
  EXPECT_EQ(hidden[0], 1);
  EXPECT_EQ(hidden[1], 0);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], u"Second");
  EXPECT_EQ(names[1], u"Third");
}

}  // namespace
