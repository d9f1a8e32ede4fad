// The graphical popup list in a session on the demo board, reached as a driver reaches it (the
// post manager's PostPopupMenu): hidden items, unnamed items and equal ids, the index in the
// caller's array, Ok, Cancel and Esc choosing nothing, and a list without a shown item.
#include <uefi/SimpleText.h>

#include "DialogSession.h"
#include "boot/flow/PostManagerProtocol.h"
#include "engine/core/EngineGlobals.h"
#include "engine/text/TextMenu.h"
#include "pages/PageServices.h"

using namespace vexo;
using namespace vexo::test;
using namespace vexo::toolkit;

namespace {

// Runs the popup list with various caller arrays and answers, and checks the rows shown, the
// status and the reported index. The table-driven test goes through the post manager protocol; the
// last one calls the page service directly with nothing to show. A popup with rows holds its
// caller until it is answered, so the later steps of a session run while the first step is still
// inside the call.
constexpr EFI_STRING_ID kPrevious = 32, kSaveExit = 40, kExit = 48, kUnnamed = 1;
// Both states keep an item off the list, and an item with either one is also passed over when the
// chosen index is worked out.
constexpr UINT8 kHidden = 2, kHiddenExitKey = 3;

struct Item {
  EFI_STRING_ID id;
  UINT8 state;
};

enum class Answer { EnterOnFirst, EnterOnSecond, ClickOk, ClickCancel, Esc };

// One caller array, one answer and the expected outcome. The selected index is compared only when
// the status is success, so the 0 in the other rows means nothing.
struct PopupCase {
  const char *name;
  std::vector<Item> items;
  Answer answer;
  EFI_STATUS status;
  UINT16 selected;                 // when chosen
  std::vector<std::string> shown;  // texts on the list
  std::vector<std::string> notShown;
};

class PopupList : public DialogSession, public ::testing::WithParamInterface<PopupCase> {
 protected:
  PostManagerProtocol *PostManager() {
    VOID *iface = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &iface), EFI_SUCCESS);
    return static_cast<PostManagerProtocol *>(iface);
  }
};

TEST_P(PopupList, ShowsTheShownItemsAndReportsTheCallersIndex) {
  const PopupCase &c = GetParam();
  std::vector<PopupItem> items(c.items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].StringId = c.items[i].id;
    items[i].State = c.items[i].state;
  }
  // Start values that no row expects, so a call that never returned or never wrote its result
  // shows up.
  EFI_STATUS status = EFI_ABORTED;
  UINT16 selected = 0xEEEE;
  bool running = false, listed = true;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        // Returns only once the popup has ended, so status is set after the answering steps below
        // have run.
        status = PostManager()->PostPopupMenu(nullptr, 43, 0xFFFF, items.data(), (UINT16)items.size(), &selected);
      }},
      Idle(2),
      {[&] {
        running = gToolkit.Pages.ModalDialogRunning;
        for (const std::string &text : c.shown) listed = listed && Shows(text);
        for (const std::string &text : c.notShown) listed = listed && !Shows(text);
        listed = listed && Shows("Save & reset");  // the title
        switch (c.answer) {
          case Answer::EnterOnFirst: Key(0, CHAR_CARRIAGE_RETURN); break;
          // Only the arrow is sent here. Enter follows in a later step, after idle passes in which
          // the selection can move.
          case Answer::EnterOnSecond: Key(SCAN_DOWN); break;
          case Answer::ClickOk: Click(561, 637); break;
          case Answer::ClickCancel: Click(701, 637); break;
          case Answer::Esc: Key(SCAN_ESC); break;
        }
      }},
      Idle(3),
      {[&] {
        if (c.answer == Answer::EnterOnSecond) Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(4),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(running);
  EXPECT_TRUE(listed) << Dump();
  EXPECT_EQ(status, c.status);
  if (c.status == EFI_SUCCESS) {
    EXPECT_EQ(selected, c.selected);
  }
  // An item without a name is hidden in the caller's array too.
  for (size_t i = 0; i < items.size(); ++i) {
    // The comparison is with the untouched case data, since the popup writes into items. In kMixed
    // the unnamed item goes from 0 to 2, while the one with state 3 keeps its 3.
    EXPECT_EQ(items[i].State, c.items[i].id == kUnnamed ? kHidden : c.items[i].state) << i;
  }
}

// Only indexes 2 and 4 are shown. The hidden item at 3 has the same id as the one at 4, so
// choosing the second row must give 4 and not 3.
const std::vector<Item> kMixed = {{kPrevious, kHidden}, {kUnnamed, 0}, {kSaveExit, 0}, {kExit, kHiddenExitKey}, {kExit, 0}};

// With two shown items of id 32, choosing the second row still reports 0: the index is that of the
// first shown item with the chosen id. The Ok button reports nothing chosen, just like Cancel and
// Esc; only Enter on a row chooses.
INSTANTIATE_TEST_SUITE_P(
    Items, PopupList,
    ::testing::Values(
        PopupCase{"HiddenAndUnnamedItemsAreLeftOut", kMixed, Answer::EnterOnSecond, EFI_SUCCESS, 4,
                  {"Save & Exit Setup", "Exit Without Saving"}, {"Load Previous Values"}},
        PopupCase{"TheFirstShownItemIsFirst", kMixed, Answer::EnterOnFirst, EFI_SUCCESS, 2, {"Save & Exit Setup"}, {}},
        PopupCase{"EqualShownIdsGiveTheFirst", {{kPrevious, 0}, {kPrevious, 0}}, Answer::EnterOnSecond, EFI_SUCCESS, 0,
                  {"Load Previous Values"}, {}},
        PopupCase{"OkChoosesNothing", kMixed, Answer::ClickOk, EFI_UNSUPPORTED, 0, {}, {}},
        PopupCase{"CancelChoosesNothing", kMixed, Answer::ClickCancel, EFI_UNSUPPORTED, 0, {}, {}},
        PopupCase{"EscChoosesNothing", kMixed, Answer::Esc, EFI_UNSUPPORTED, 0, {}, {}}),
    [](const ::testing::TestParamInfo<PopupCase> &p) { return std::string(p.param.name); });

// Nothing to show: the empty-list box, without a modal loop, and nothing chosen.
TEST_F(DialogSession, APopupListWithoutAShownItemSaysSo) {
  std::vector<PopupItem> items(2);
  items[0].StringId = kPrevious;
  items[0].State = kHidden;
  items[1].StringId = kUnnamed;
  EFI_STATUS status = EFI_ABORTED;
  UINT16 selected = 0;
  bool said = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        // With no row to offer, the call returns at once and leaves its message on screen for the
        // next step to find.
        status = pages::ShowPopupList(nullptr, 43, 0xFFFF, items.data(), (UINT16)items.size(), &selected);
      }},
      Idle(2),
      {[&] {
        said = !gToolkit.Pages.ModalDialogRunning && Shows("No Valid File Available in the Selected File System");
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(status, EFI_UNSUPPORTED);
  EXPECT_TRUE(said) << Dump();
  // A null array with a count of 1 is refused as a bad parameter, unlike an array whose items are
  // all hidden.
  EXPECT_EQ(pages::ShowPopupList(nullptr, 43, 0xFFFF, nullptr, 1, &selected), EFI_INVALID_PARAMETER);
}

}  // namespace
