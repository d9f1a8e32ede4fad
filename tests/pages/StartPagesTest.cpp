// The start page, the boot page and the BBS menu in a session on the demo board: the button
// order taken from "FPLayoutOrder" only when it is sound, a drag that reaches the store only
// with a save, the shell only at the full access level, the boot page's rows from "BootOrder"
// (hidden and placeholder entries have none) and a drag that Ok writes back with every entry
// once, and the BBS menu's entries.
#include <uefi/FirmwareVolume2.h>
#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>
#include <uefi/SimpleText.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "DialogSession.h"
#include "board/data/BoardGuids.h"
#include "boot/options/BootOptionLists.h"
#include "boot/security/SetupPasswords.h"
#include "engine/core/Memory.h"
#include "engine/text/MessageBoxPresets.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "lib/DevicePathLib.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/dialogs/PageSlots.h"
#include "pages/start/StartLayouts.h"
#include "pages/start/StartPages.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "platform/host/loader/BootMedia.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
const std::vector<UINT16> kTableOrder = {5, 6, 7, 8, 9};

class StartPages : public DialogSession {
 protected:
  std::optional<std::vector<UINT16>> Stored(const char16_t *name, EFI_GUID guid) {
    std::vector<UINT16> order(64);
    UINTN size = order.size() * sizeof(UINT16);
    if (rt()->GetVariable((CHAR16 *)name, &guid, nullptr, &size, order.data()) != EFI_SUCCESS) return std::nullopt;
    order.resize(size / sizeof(UINT16));
    return order;
  }
  std::optional<std::vector<UINT16>> StoredStartOrder() { return Stored(kStartPageOrderName, kStartPageOrderGuid); }
  std::optional<std::vector<UINT16>> StoredBootOrder() { return Stored(u"BootOrder", EFI_GLOBAL_VARIABLE); }
  void WriteStartOrder(const std::vector<UINT8> &bytes) {
    EFI_GUID guid = kStartPageOrderGuid;
    ASSERT_EQ(rt()->SetVariable((CHAR16 *)kStartPageOrderName, &guid, kAttributes, bytes.size(),
                                const_cast<UINT8 *>(bytes.data())),
              EFI_SUCCESS);
  }
  void DeleteStartOrder() {
    EFI_GUID guid = kStartPageOrderGuid;
    rt()->SetVariable((CHAR16 *)kStartPageOrderName, &guid, 0, 0, nullptr);
  }

  // The table indexes of the start page's buttons as they stand on its stack.
  static std::vector<UINT16> ButtonsOnStack() {
    std::vector<UINT16> order;
    LayoutNode *root = ResidentRoot(ResidentPage::Start);
    LayoutNode *stack = root != nullptr ? FindNodeById(root, kStartStackKey) : nullptr;
    for (LayoutNode *n = stack != nullptr ? stack->FirstChild : nullptr; n != nullptr; n = n->NextSibling) {
      order.push_back((UINT16)(n - root));
    }
    return order;
  }
  static std::vector<UINT16> KeptOrder() {
    const StartPagesState &start = gPages.StartPages;
    if (start.StartPageOrder == nullptr) return {};
    return std::vector<UINT16>(start.StartPageOrder, start.StartPageOrder + start.StartPageButtonCount);
  }
  std::string Where() {
    std::string out = "shown " + std::to_string((UINTN)gToolkit.Pages.ShownRoot) + " start " +
                      std::to_string((UINTN)ResidentRoot(ResidentPage::Start)) + " box " +
                      std::to_string((UINTN)MessageBoxRoot()) + ":";
    for (const std::string &t : Texts()) out += " [" + t + "]";
    return out;
  }
  void ClickView(CView *view) {
    ASSERT_NE(view, nullptr);
    Click(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
  }
  static CView *ViewOf(LayoutNode *node) { return node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr; }

  // Action 16 (Exit Without Saving from the frame), answered Ok: the start page.
  static Steps ExitToStartPage() {
    return Join({{[] { ShowMessageBoxAction(PresetTemplate(MessageBoxPreset::ExitWithoutSaving), kActionDiscardToStartPage); }},
                 Idle(1)});
  }
  Steps ClickOkStep() {
    return {[this] { ClickOk(); }};
  }
  // A press in the middle of the view, moves in steps of 10 ms and the release.
  Steps DragSteps(std::function<CView *()> view, INT32 dx, INT32 dy, int moves = 6) {
    auto from = std::make_shared<std::pair<INT32, INT32>>();
    Steps steps = {[this, view, from] {
      CView *v = view();
      ASSERT_NE(v, nullptr);
      *from = {v->GetAbsoluteX() + v->GetWidth() / 2, v->GetAbsoluteY() + v->GetHeight() / 2};
      Press(from->first, from->second);
    }};
    for (int i = 1; i <= moves; ++i) {
      steps.push_back([this, from, dx, dy, i, moves] {
        Advance(10);
        Move(from->first + dx * i / moves, from->second + dy * i / moves);
      });
    }
    steps.push_back([this, from, dx, dy] { Release(from->first + dx, from->second + dy); });
    return Join({steps, Idle(3)});
  }
};

// The stored order is taken only when it names each button row exactly once.
TEST_F(StartPages, TheButtonsStandInTheStoredOrderOnlyWhenItIsSound) {
  struct Case {
    const char *name;
    std::optional<std::vector<UINT8>> stored;
    std::vector<UINT16> shown;
  };
  const Case cases[] = {
      {"absent", std::nullopt, kTableOrder},
      {"valid", std::vector<UINT8>{9, 0, 5, 0, 8, 0, 6, 0, 7, 0}, {9, 5, 8, 6, 7}},
      {"wrong size", std::vector<UINT8>{9, 0, 5, 0, 8, 0, 6, 0}, kTableOrder},
      {"odd size", std::vector<UINT8>{9, 0, 5, 0, 8, 0, 6, 0, 7, 0, 1}, kTableOrder},
      {"out of range", std::vector<UINT8>{9, 0, 5, 0, 8, 0, 6, 0, 4, 0}, kTableOrder},
      {"not a button row", std::vector<UINT8>{9, 0, 5, 0, 8, 0, 6, 0, 0, 1}, kTableOrder},
      {"duplicate", std::vector<UINT8>{9, 0, 5, 0, 9, 0, 6, 0, 7, 0}, kTableOrder},
  };
  std::vector<std::vector<UINT16>> shown, kept;
  UINT16 count = 0;
  const Steps steps = {[&] {
    for (const Case &c : cases) {
      if (c.stored) {
        WriteStartOrder(*c.stored);
      } else {
        DeleteStartOrder();
      }
      BuildStartPage();
      shown.push_back(ButtonsOnStack());
      kept.push_back(KeptOrder());
    }
    count = gPages.StartPages.StartPageButtonCount;
  }};
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(shown[i], cases[i].shown) << cases[i].name;
    EXPECT_EQ(kept[i], cases[i].shown) << cases[i].name;
  }
  EXPECT_EQ(count, 5u) << "built again in one session";
}

// Exit without saving shows the start page; dragging its first button past the second changes
// the order it keeps but not the store; the save writes it and the next build shows it.
TEST_F(StartPages, ADraggedOrderReachesTheStoreOnlyWithASave) {
  DeleteStartOrder();
  bool onStart = false;
  std::vector<UINT16> afterDrag, storedBeforeSave, rebuilt;
  bool storedAfterDrag = true;
  auto firstButton = [] { return ViewOf(FindNodeById(ResidentRoot(ResidentPage::Start), 45)); };
  const Steps steps = Join({
      {[] {}},
      ExitToStartPage(),
      ClickOkStep(),
      Idle(3),
      {[&] {
        onStart = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::Start) && Shows("Start");
        if (!onStart) ADD_FAILURE() << Where();
      }},
      DragSteps(firstButton, 200, 0),
      {[&] {
        afterDrag = KeptOrder();
        storedAfterDrag = StoredStartOrder().has_value();
        SaveStartPageOrder();
        storedBeforeSave = StoredStartOrder().value_or(std::vector<UINT16>{});
        BuildStartPage();
        rebuilt = ButtonsOnStack();
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(onStart) << Dump();
  const std::vector<UINT16> dragged = {6, 5, 7, 8, 9};
  EXPECT_EQ(afterDrag, dragged);
  EXPECT_FALSE(storedAfterDrag);
  EXPECT_EQ(storedBeforeSave, dragged);
  EXPECT_EQ(rebuilt, dragged);
}

int gShellStarts = 0;
EFI_STATUS EFIAPI CountShellStart(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  ++gShellStarts;
  return EFI_SUCCESS;
}

// The shell button starts the firmware volume's shell at the full access level and nothing at
// the limited one; the start page stays shown either way.
class ShellButton : public StartPages, public ::testing::WithParamInterface<UINT8> {};

TEST_P(ShellButton, StartsTheShellOnlyAtTheFullAccessLevel) {
  const UINT8 level = GetParam();
  host::RegisterHostEntryPoint(board::kShellEntryName, CountShellStart);
  gShellStarts = 0;
  bool backOnStart = false;
  const Steps steps = Join({
      {[level] { SetSystemAccess(level); }},
      ExitToStartPage(),
      ClickOkStep(),
      Idle(3),
      {[&] {
        ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::Start), 47)));
      }},
      Idle(4),
      {[&] { backOnStart = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::Start); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(gShellStarts, level == 2 ? 1 : 0);
  EXPECT_TRUE(backOnStart);
}

INSTANTIATE_TEST_SUITE_P(Access, ShellButton, ::testing::Values(UINT8{2}, UINT8{1}),
                         [](const ::testing::TestParamInfo<UINT8> &p) { return p.param == 2 ? "Full" : "Limited"; });

class BootPage : public StartPages {
 protected:
  // Boot options 0x10 "First", 0x11 "Second" (hidden) and 0x12 "Third", and the order as the
  // OS could leave it (setup entry tidies the stored order, so this runs in the session, after
  // the options were read; opening the page reads the order again).
  void WriteOptionsAndOrder(const std::vector<UINT16> &order) {
    const std::vector<UINT8> path = MakeFileDevicePath(nullptr, u"\\EFI\\BOOT\\BOOTX64.EFI");
    ASSERT_EQ(host::WriteBootOption(rt(), 0x10, LOAD_OPTION_ACTIVE, u"First", path), EFI_SUCCESS);
    ASSERT_EQ(host::WriteBootOption(rt(), 0x11, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN, u"Second", path), EFI_SUCCESS);
    ASSERT_EQ(host::WriteBootOption(rt(), 0x12, LOAD_OPTION_ACTIVE, u"Third", path), EFI_SUCCESS);
    ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
    ASSERT_EQ(host::WriteBootOrder(rt(), order), EFI_SUCCESS);
  }
  static LayoutNode *Stack() { return FindNodeById(ResidentRoot(ResidentPage::Boot), kBootStackKey); }
  static std::vector<UINT16> RowNumbers() {
    std::vector<UINT16> numbers;
    for (LayoutNode *n = Stack() != nullptr ? Stack()->FirstChild : nullptr; n != nullptr; n = n->NextSibling) {
      UINT16 number = 0;
      std::memcpy(&number, n->Descriptor->Data, sizeof(number));
      numbers.push_back(number);
    }
    return numbers;
  }
};

// Without "BootOrder" the page stands with no rows.
TEST_F(BootPage, WithoutABootOrderHasNoRows) {
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  rt()->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), &global, 0, 0, nullptr);
  std::vector<UINT16> rows = {1};
  EFI_STATUS filled = EFI_SUCCESS;
  bool built = false;
  const Steps steps = {[&] {
    rt()->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), &global, 0, 0, nullptr);
    filled = FillBootOrderRows();
    built = ResidentRoot(ResidentPage::Boot) != nullptr;
    rows = RowNumbers();
  }};
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(built);
  EXPECT_EQ(filled, EFI_NOT_FOUND);
  EXPECT_TRUE(rows.empty());
}

// Hidden and placeholder entries get no row; dragging "Third" above "First" and Ok writes the
// order with "Third" in the slot "First" held and every other entry in its place; Cancel of the
// question goes back to the boot page and writes nothing.
TEST_F(BootPage, ADragThatOkConfirmsWritesEveryEntryOnceInTheMergedOrder) {
  const std::vector<UINT16> order = {0x10, 0x11, 0xFFFF, 0x12};
  std::vector<UINT16> rows, afterCancel;
  std::vector<std::string> texts;
  bool backOnBootPage = false, onStart = false;
  auto row = [](UINT16 number) {
    return [number]() -> CView * {
      for (LayoutNode *n = Stack()->FirstChild; n != nullptr; n = n->NextSibling) {
        UINT16 own = 0;
        std::memcpy(&own, n->Descriptor->Data, sizeof(own));
        if (own == number) return ViewOf(n);
      }
      return nullptr;
    };
  };
  const Steps steps = Join({
      {[&] { WriteOptionsAndOrder(order); }},
      ExitToStartPage(),
      ClickOkStep(),
      Idle(2),
      {[this] { ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::Start), 48))); }},
      Idle(4),
      {[&] {
        rows = RowNumbers();
        texts = Texts();
      }},
      DragSteps(row(0x12), 0, -50),
      // Esc on the page asks; Cancel goes back to it.
      {[this] { Key(SCAN_ESC); }},
      Idle(2),
      {[this] { ClickCancel(); }},
      Idle(3),
      {[&] {
        backOnBootPage = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::Boot);
        afterCancel = StoredBootOrder().value_or(std::vector<UINT16>{});
        ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::Boot), kBootSaveKey)));
      }},
      Idle(2),
      ClickOkStep(),
      Idle(3),
      {[&] { onStart = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::Start); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(rows, (std::vector<UINT16>{0x10, 0x12}));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Third"), texts.end()) << Dump();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Second"), texts.end());
  EXPECT_TRUE(backOnBootPage);
  EXPECT_EQ(afterCancel, order);
  EXPECT_TRUE(onStart);
  EXPECT_EQ(StoredBootOrder(), (std::vector<UINT16>{0x12, 0x11, 0xFFFF, 0x10}));
}

// The BBS menu lists the boot-menu entries that have a name; Back asks, and Cancel stays on
// the menu; Esc asks, and Ok goes to the start page, whose first button enters the setup
// screens.
TEST_F(BootPage, TheBbsMenuListsTheNamedEntriesAndGoesBackByItsQuestion) {
  std::vector<std::string> texts;
  bool stayed = false, onStart = false, inSetup = false;
  const Steps steps = Join({
      {[this] { WriteOptionsAndOrder({0x10, 0x11, 0x12}); }},
      ExitToStartPage(),
      ClickOkStep(),
      Idle(2),
      {[this] { ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::Start), 49))); }},
      Idle(4),
      {[&] {
        texts = Texts();
        ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::BbsMenu), kBbsBackKey)));
      }},
      Idle(2),
      {[this] { ClickCancel(); }},
      Idle(3),
      {[&] {
        stayed = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::BbsMenu);
        Key(SCAN_ESC);
      }},
      Idle(2),
      ClickOkStep(),
      Idle(3),
      {[&] {
        onStart = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::Start);
        ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::Start), 45)));
      }},
      Idle(4),
      {[&] { inSetup = AdvancedFrameRoot() != nullptr && gToolkit.Pages.ShownRoot == AdvancedFrameRoot(); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(onStart);
  EXPECT_TRUE(inSetup);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "BBS Menu"), texts.end()) << Dump();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "First"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Third"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Second"), texts.end());
}

// Activating the BBS menu's entry of an option that names the firmware volume's shell starts
// it now, and the menu is shown again.
TEST_F(BootPage, ABbsEntryBootsItsOptionNow) {
  host::RegisterHostEntryPoint(board::kShellEntryName, CountShellStart);
  gShellStarts = 0;
  bool backOnMenu = false;
  const Steps steps = Join({
      {[this] {
        UINTN count = 0;
        EFI_HANDLE *handles = nullptr;
        EFI_GUID fv = EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID;
        ASSERT_EQ(st()->BootServices->LocateHandleBuffer(ByProtocol, &fv, nullptr, &count, &handles), EFI_SUCCESS);
        ASSERT_GT(count, 0u);
        const std::vector<UINT8> base = host::HandleDevicePath(st()->BootServices, handles[0]);
        st()->BootServices->FreePool(handles);
        const std::vector<UINT8> node = fwbuild::DevicePathBuilder().FvFile(board::kShellFileGuid).Build();
        const std::vector<UINT8> path = AppendDevicePathNode((const EFI_DEVICE_PATH_PROTOCOL *)base.data(),
                                                             (const EFI_DEVICE_PATH_PROTOCOL *)node.data());
        ASSERT_EQ(host::WriteBootOption(rt(), 0x20, LOAD_OPTION_ACTIVE, u"Board shell", path), EFI_SUCCESS);
        ASSERT_EQ(host::WriteBootOrder(rt(), {0x20}), EFI_SUCCESS);
        ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
      }},
      ExitToStartPage(),
      ClickOkStep(),
      Idle(2),
      {[this] { ClickView(ViewOf(FindNodeById(ResidentRoot(ResidentPage::Start), 49))); }},
      Idle(4),
      {[this] {
        LayoutNode *list = FindNodeById(ResidentRoot(ResidentPage::BbsMenu), kBbsListKey);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->FirstChild, nullptr);
        ClickView(ViewOf(list->FirstChild));
      }},
      Idle(4),
      {[&] { backOnMenu = gToolkit.Pages.ShownRoot == ResidentRoot(ResidentPage::BbsMenu); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(gShellStarts, 1);
  EXPECT_TRUE(backOnMenu);
}

}  // namespace
