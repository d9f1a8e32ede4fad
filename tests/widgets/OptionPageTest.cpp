// A static page like the board's Boot and USB forms: one-of questions as drop-downs and check
// boxes as toggle switches, each beside its prompt. Choosing "Bootup NumLock State" Off with the
// keys and flipping a check box with a pointer click reach the owner, which writes the working
// copy of "Setup" and binds the new values; the rows show them again, on screen.
#include <gtest/gtest.h>

#include <uefi/SimpleText.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "OptionListFixtures.h"
#include "WidgetWorld.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/DropDown.h"
#include "widgets/OwnerEvent.h"
#include "widgets/ToggleSwitch.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// The questions: a prompt, the byte of the working copy, and the option texts of a one-of
// (none for a check box).
struct Question {
  const char16_t *prompt;
  UINT32 offset;
  std::vector<const char16_t *> options;
};
const Question kQuestions[] = {
    {u"Boot Logo Display", 10, {u"Disabled", u"Enabled", u"Auto"}},
    {u"Next Boot after AC Power Loss", 11, {u"Normal Boot", u"Fast Boot"}},
    {u"Bootup NumLock State", 12, {u"Off", u"On"}},
    {u"XHCI Hand-off", 13, {}},
    {u"USB Mass Storage Driver Support", 14, {}},
};
constexpr size_t kCount = std::size(kQuestions);

class OptionPage : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
    page_ = this;
    setup_.fill(0);
    setup_[12] = 1;  // NumLock on
    setup_[14] = 1;
    INT32 y = 80;
    for (size_t i = 0; i < kCount; ++i, y += 56) AddRow(i, y);
  }
  void TearDown() override {
    page_ = nullptr;
    WidgetWorld::TearDown();
  }

  void AddRow(size_t i, INT32 y) {
    const Question &q = kQuestions[i];
    RefPtr<CSetupItem> prompt = MakeWidgetOfKind(1001, ContentView());
    prompt->ApplyProperties(Props({P(301, 80), P(302, (UINT32)y), P(303, 440), P(304, 40), P(305, 0xFFFFFFFF)}));
    prompt->SetValueKind(105);
    const UINTN bytes = (StrLen16(q.prompt) + 1) * sizeof(CHAR16);
    VOID *copy = AllocateZeroPool(bytes);
    std::memcpy(copy, q.prompt, bytes);
    prompt->SetData(copy, (UINT32)bytes);

    const BOOLEAN oneOf = !q.options.empty();
    RefPtr<CSetupItem> made = MakeWidgetOfKind(oneOf ? 1008 : 1003, ContentView());
    CSetupItem *item = made.Get();
    items_[i] = item;
    item->SetEngineHandle(&descriptors_[i]);
    item->SetCallback(OwnerCallback);
    if (oneOf) {
      item->ApplyProperties(Props({P(301, 560), P(302, (UINT32)y), P(303, 320), P(304, 40), P(305, 0xFFFFFFFF),
                                   P(314, 0xFF1CECFE), P(316, 0xFFF421CC), P(322, 2), P(323, 2),
                                   P(512, 24), P(513, 24), P(1000, 0xFF5BEBE5), P(1001, 0xFF1CECFE),
                                   P(1005, 0x33FFFFFF), P(1010, 0xFFFFFFFF), P(1011, 0xFF0B1533),
                                   P(1012, 0xFF0B1533), P(1013, 0xFF1CECFE)}));
      item->SetValueKind(106);
      item->SetDisplayFormat(202);
      OptionListRecord *list = MakeOptionListRecord(q.options.size());
      for (size_t o = 0; o < q.options.size(); ++o) {
        const UINTN size = (StrLen16(q.options[o]) + 1) * sizeof(CHAR16);
        list->Entries[o].Value = AllocateZeroPool(size);
        std::memcpy(list->Entries[o].Value, q.options[o], size);
      }
      item->SetValue(list);
    } else {
      item->ApplyProperties(Props({P(301, 560), P(302, (UINT32)y + 4), P(303, 120), P(304, 32), P(305, 0xFFFFFFFF),
                                   P(314, 0xFF1CECFE)}));
      item->SetValueKind(107);
      // Without the board's switch pictures the switch shows its value as a colour.
    }
    Bind(i);
    item->SetFocusable(TRUE);
    item->SetState(kItemNormal);
    item->RefreshFocusEntry();
  }

  // What the engine does after a change: the question's value bound again from the working copy.
  void Bind(size_t i) {
    if (kQuestions[i].options.empty()) {
      auto *value = static_cast<UINT8 *>(AllocateZeroPool(1));
      *value = setup_[kQuestions[i].offset];
      items_[i]->SetData(value, 1);
      auto *toggle = static_cast<CToggleSwitch *>(items_[i]);
      toggle->GetSwitchView()->SetBackgroundColor(toggle->IsOn() ? 0xFF1CECFE : 0xFF404A60);
    } else {
      items_[i]->SetData(OptionIndex(setup_[kQuestions[i].offset]), 8);
    }
  }

  static VOID OwnerCallback(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
    OptionPage *page = page_;
    if (page == nullptr || record[0] != kEventActivate || detail == nullptr) return;
    for (size_t i = 0; i < kCount; ++i) {
      if (descriptor != &page->descriptors_[i]) continue;
      page->setup_[kQuestions[i].offset] = (UINT8)*static_cast<const UINT32 *>(detail);
      ++page->writes_;
      page->Bind(i);
    }
  }

  std::vector<std::string> TextsOnScreen() {
    PassUntilIdle();
    Advance(200);
    Pass();
    return Texts();
  }
  static BOOLEAN Shows(const std::vector<std::string> &texts, const std::string &text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  static inline OptionPage *page_ = nullptr;
  std::array<UINT8, 443> setup_{};
  NodeDescriptor descriptors_[kCount] = {};
  CSetupItem *items_[kCount] = {};  // the content view keeps them
  int writes_ = 0;
};

TEST_F(OptionPage, KeysAndAClickWriteTheWorkingCopyAndTheRowsShowTheNewValues) {
  std::vector<std::string> texts = TextsOnScreen();
  for (const Question &q : kQuestions) EXPECT_TRUE(Shows(texts, Utf16ToUtf8(q.prompt))) << Utf16ToUtf8(q.prompt);
  EXPECT_TRUE(Shows(texts, "On"));  // NumLock's drop-down (and the switches' titles)
  EXPECT_TRUE(Shows(texts, "Normal Boot"));

  // "Bootup NumLock State": Enter opens its list, Up goes to "Off", Enter chooses it.
  auto *numLock = static_cast<CDropDown *>(items_[2]);
  FocusViewInListeners(GetGuiManager(), numLock->GetView());
  Key(0, CHAR_CARRIAGE_RETURN);
  PassUntilIdle();
  ASSERT_TRUE(numLock->IsOpen());
  texts = TextsOnScreen();
  EXPECT_TRUE(Shows(texts, "Off"));  // the open list's rows
  const char *shots = std::getenv("VEXO_SHOT_DIR");
  const std::filesystem::path folder = shots != nullptr ? std::filesystem::path(shots) : TempDir();
  EXPECT_TRUE(WriteScreenPng(folder / "widgets-option-page-open.png"));
  // One key per pass: the keyboard poll drains what follows the first key.
  Key(SCAN_UP);
  PassUntilIdle();
  EXPECT_EQ(numLock->GetList()->GetFocusedRow(), 0);
  Key(0, CHAR_CARRIAGE_RETURN);
  PassUntilIdle();
  EXPECT_FALSE(numLock->IsOpen());
  EXPECT_EQ(setup_[12], 0);
  EXPECT_EQ(Utf16ToUtf8(numLock->GetShownText()), "Off");

  // "XHCI Hand-off" is off: a click on the left half turns it on.
  auto *xhci = static_cast<CToggleSwitch *>(items_[3]);
  ASSERT_FALSE(xhci->IsOn());
  CView *view = xhci->GetView();
  Click(view->GetAbsoluteX() + 10, view->GetAbsoluteY() + 10);
  PassUntilIdle();
  EXPECT_EQ(setup_[13], 1);
  EXPECT_TRUE(xhci->IsOn());
  EXPECT_EQ(writes_, 2);
  EXPECT_EQ(setup_[14], 1);  // the other switch kept its value

  texts = TextsOnScreen();
  EXPECT_TRUE(Shows(texts, "Off"));
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
  // Where the closed list lay, right of the switches, the page shows again.
  EXPECT_EQ(Pixel(800, 280), 0xFF0B1533u);
  EXPECT_TRUE(WriteScreenPng(folder / "widgets-option-page.png"));
}

}  // namespace
