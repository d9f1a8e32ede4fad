// The advanced-mode page on the demo board, as a static tree of the widgets: a tab bar of the
// eight top-level forms' titles (selectable labels that activate as they gain the focus) over a
// page area holding the row list of form 10004. Right walks the tabs and activates each, Left
// and Right from a row reach the tab bar, a focused row names its question with event 30, and
// the form page slides in over 400 ms of virtual time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetWorld.h"
#include "board/data/BoardImageLayout.h"
#include "board/data/FormIds.h"
#include "board/forms/BoardForms.h"
#include "board/forms/FormStrings.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "fwbuild/setupdata/SetupDataWriter.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"
#include "widgets/HorizontalListContainer.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PageContainer.h"
#include "widgets/VexoSetupPageContainer.h"
#include "widgets/WidgetKinds.h"

#include <uefi/SimpleText.h>

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT32 kCyan = 0xFF1CECFE, kFocusBar = 0x661CECFE;
constexpr INT32 kTabBarX = 44, kTabBarWidth = 749, kFrameY = 81;

// The board's English text of a form string.
std::u16string BoardText(EFI_STRING_ID id) {
  for (const board::FormString &s : board::FormStrings()) {
    if (s.id == id) return Utf8ToUtf16(s.text[0] != nullptr ? s.text[0] : "");
  }
  return u"";
}

struct Question {
  std::u16string prompt;
  bool focusable;
};

class AdvancedPage : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
    ReadBoardForms();
    if (HasFatalFailure()) return;
    BuildTree();
  }

  // The titles of the top-level forms (pages under form 10001, in page order, not hidden) and
  // the prompts of form 10004, from the board's forms through the driver's own parser.
  void ReadBoardForms() {
    fwbuild::SetupDataInput input;
    ASSERT_EQ(fwbuild::BuildSetupDataFromForms(board::BoardFormPackages(), board::kRootFormSetGuid, &input),
              EFI_SUCCESS);
    const EngineTables &t = gForms.Tables;
    UINT16 rootPageId = 0xFFFF;
    for (UINTN i = 0; i < PageCount(t); ++i) {
      if (PageAt(t, i)->FormId == board::kFormRoot) rootPageId = PageAt(t, i)->PageId;
    }
    ASSERT_NE(rootPageId, 0xFFFF);
    for (UINTN i = 0; i < PageCount(t); ++i) {
      const SetupPage *page = PageAt(t, i);
      if (page->FormId == board::kFormRoot || page->ParentPageId != rootPageId || (page->PageFlags & 1) != 0) continue;
      titles_.push_back(BoardText(page->TitleStringId));
      formIds_.push_back(page->FormId);
      if (page->FormId != board::kFormMain) continue;
      for (UINT32 j = 0; j < page->ControlCount; ++j) {
        const SetupControl *c = ControlAt(t, page, j);
        std::u16string prompt = BoardText(c->PromptStringId);
        if (prompt.empty() || prompt == u":--:") continue;
        questions_.push_back({prompt, c->ControlType != (UINT16)ControlType::Subtitle});
      }
    }
    ASSERT_EQ(titles_.size(), 8u);
    ASSERT_EQ(formIds_.front(), board::kFormMyFavorite);
    ASSERT_GE(questions_.size(), 6u);
  }

  CSetupItem *Make(UINT32 kind, CView *parent, std::vector<StyleRow> style, NodeDescriptor *descriptor = nullptr) {
    RefPtr<CSetupItem> item = MakeWidgetOfKind(kind, parent);
    EXPECT_TRUE(item);
    if (descriptor != nullptr) item->SetEngineHandle(descriptor);
    item->ApplyProperties(Props(std::move(style)));
    if (descriptor != nullptr) item->SetCallback(RecordEvent);
    return item.Get();
  }
  void Label(CSetupItem *label, const std::u16string &text, bool focusable) {
    label->SetValueKind(105);
    label->SetData(PoolText(text), PoolTextSize(text));
    label->SetFocusable(focusable);
    label->SetState(kItemNormal);
    label->RefreshFocusEntry();
  }

  // The frame's advanced page at (0, 81), its tab bar at (44, 0) with 30 px between tabs, the
  // page area below it that passes everything to the frame, and the form page inside it.
  void BuildTree() {
    frame_ = static_cast<CVexoSetupPageContainer *>(
        Make(2011, ContentView(), {P(301, 0), P(302, kFrameY), P(303, 1024), P(304, 607)}, &frameDescriptor_));
    tabBar_ = static_cast<CHorizontalListContainer *>(
        Make(2003, frame_->GetContentView(),
             {P(301, kTabBarX), P(302, 0), P(303, kTabBarWidth), P(304, 29), P(347, 30), P(388, 1), P(405, 1)}));
    tabDescriptors_.resize(titles_.size());
    for (size_t i = 0; i < titles_.size(); ++i) {
      CSetupItem *tab = Make(1013, tabBar_->GetContentView(),
                             {P(303, 120), P(304, 29), P(310, 18), P(305, 0xFFFFFFFF), P(314, kCyan), P(323, 8),
                              P(393, 1), P(394, 1), P(1000, 0x40FFFFFF), P(1001, kCyan), P(1005, 0x201CECFE),
                              P(1006, 0x401CECFE)},
                             &tabDescriptors_[i]);
      Label(tab, titles_[i], true);
      tabs_.push_back(tab);
    }
    CSetupItem *area = Make(2001, frame_->GetContentView(), {P(301, 0), P(302, 30), P(303, 837), P(304, 466), P(353, 7)});
    formPage_ = static_cast<CPageContainer *>(
        Make(2001, area->GetContentView(), {P(301, 0), P(302, 0), P(303, 837), P(304, 466), P(353, 1)}));
    CSetupItem *list = Make(2002, formPage_->GetContentView(),
                            {P(301, 10), P(302, 10), P(303, 817), P(304, 446), P(347, 4)});
    rowDescriptors_.resize(questions_.size());
    for (size_t i = 0; i < questions_.size(); ++i) {
      CSetupItem *row = Make(2004, list->GetContentView(),
                             {P(303, 800), P(304, 40), P(336, kFocusBar), P(342, 10), P(407, 0)});
      row->SetState(kItemNormal);
      const bool focusable = questions_[i].focusable;
      CSetupItem *prompt = Make(focusable ? 1013 : 1001, row->GetContentView(),
                                {P(303, 600), P(304, 40), P(305, focusable ? 0xFFFFFFFF : kCyan), P(314, 0xFFFFFFFF),
                                 P(323, 6)},
                                focusable ? &rowDescriptors_[i] : nullptr);
      Label(prompt, questions_[i].prompt, focusable);
      if (focusable) rowItems_.push_back(prompt);
      if (focusable) rowItemDescriptors_.push_back(&rowDescriptors_[i]);
    }
  }

  void Settle() { RunFrames(10); }
  int FocusedTab() { return FocusedIndex(tabs_); }
  std::filesystem::path ShotFolder() {
    const char *shots = std::getenv("VEXO_SHOT_DIR");
    return shots != nullptr ? std::filesystem::path(shots) : TempDir();
  }
  const OwnerEvent *Last(UINT32 code) {
    for (auto it = events().rbegin(); it != events().rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  BOOLEAN InTabBar(const CView *tab) {
    const CView *bar = tabBar_->GetView();
    return tab->GetAbsoluteX() >= bar->GetAbsoluteX() &&
           tab->GetAbsoluteX() + tab->GetWidth() <= bar->GetAbsoluteX() + bar->GetWidth();
  }

  std::vector<std::u16string> titles_;
  std::vector<UINT16> formIds_;
  std::vector<Question> questions_;
  CVexoSetupPageContainer *frame_ = nullptr;
  CHorizontalListContainer *tabBar_ = nullptr;
  CPageContainer *formPage_ = nullptr;
  std::vector<CSetupItem *> tabs_, rowItems_;
  std::vector<NodeDescriptor *> rowItemDescriptors_;
  NodeDescriptor frameDescriptor_{};
  std::vector<NodeDescriptor> tabDescriptors_, rowDescriptors_;
};

TEST_F(AdvancedPage, TabsActivateAsTheFocusMovesRowsReachTheTabBarAndThePageSlidesIn) {
  // The page code's first selection focuses the tab; Right walks the rest, activating each.
  FocusViewInListeners(Manager(), tabs_[0]->GetView());
  PassUntilIdle();
  for (size_t i = 1; i < tabs_.size(); ++i) {
    Key(SCAN_RIGHT);
    PassUntilIdle();
    Settle();
    ASSERT_EQ(FocusedTab(), (int)i);
    ASSERT_NE(Last(kEventActivate), nullptr);
    EXPECT_EQ(Last(kEventActivate)->descriptor, &tabDescriptors_[i]) << i;
    EXPECT_TRUE(InTabBar(tabs_[i]->GetView())) << i;
  }
  EXPECT_EQ(Last(kEventFocusedQuestion), nullptr);  // tabs are no questions
  EXPECT_TRUE(WriteScreenPng(ShotFolder() / "widgets-advanced-page-last-tab.png"));

  // Focusing a row names its question; Down moves along the list and names the next.
  FocusViewInListeners(Manager(), rowItems_[0]->GetView());
  PassUntilIdle();
  ASSERT_NE(Last(kEventFocusedQuestion), nullptr);
  EXPECT_EQ(Last(kEventFocusedQuestion)->descriptor, &frameDescriptor_);
  EXPECT_EQ(Last(kEventFocusedQuestion)->detail, rowItemDescriptors_[0]);
  Key(SCAN_DOWN);
  PassUntilIdle();
  Settle();
  EXPECT_EQ(Focused(), rowItems_[1]->GetView());
  EXPECT_EQ(Last(kEventFocusedQuestion)->detail, rowItemDescriptors_[1]);

  // Left from a row goes to the tab bar: the tab before the last one focused there.
  events().clear();
  Key(SCAN_LEFT);
  PassUntilIdle();
  Settle();
  EXPECT_EQ(FocusedTab(), 6);
  EXPECT_EQ(Last(kEventActivate)->descriptor, &tabDescriptors_[6]);
  // Right from a row: the tab after it.
  FocusViewInListeners(Manager(), rowItems_[2]->GetView());
  Key(SCAN_RIGHT);
  PassUntilIdle();
  Settle();
  EXPECT_EQ(FocusedTab(), 7);
  EXPECT_EQ(Last(kEventActivate)->descriptor, &tabDescriptors_[7]);
  // Right at the last tab wraps to the first and brings it back into sight.
  Key(SCAN_RIGHT);
  PassUntilIdle();
  Settle();
  EXPECT_EQ(FocusedTab(), 0);
  EXPECT_TRUE(InTabBar(tabs_[0]->GetView()));

  // The form page slides in from one page width to the right over 400 ms.
  formPage_->StartPageSlide();
  for (int i = 0; i < 12; ++i) {
    Advance(16);
    Pass();
  }
  EXPECT_GT(formPage_->GetView()->GetX(), 0);
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  Settle();
  Settle();
  EXPECT_EQ(formPage_->GetView()->GetX(), 0);
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);

  // What reached the screen: the first tabs' titles and the questions' prompts.
  FocusViewInListeners(Manager(), rowItems_[0]->GetView());
  PassUntilIdle();
  Settle();
  EXPECT_TRUE(WriteScreenPng(ShotFolder() / "widgets-advanced-page.png"));
  const std::vector<std::string> texts = Texts();
  auto shown = [&](const std::u16string &text) {
    const std::string utf8 = Utf16ToUtf8(text);
    for (const std::string &line : texts)
      if (line.find(utf8) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown(titles_[0]));
  EXPECT_TRUE(shown(titles_[1]));
  for (const Question &q : questions_) EXPECT_TRUE(shown(q.prompt)) << Utf16ToUtf8(q.prompt);
}

}  // namespace
