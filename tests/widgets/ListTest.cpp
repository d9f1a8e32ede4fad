// The vertical list on a list of focusable rows: focus steps with Home and End at the ends, the
// page moves and their limits, a list that never had focus, showing the focused row at once,
// and the 100-ms scroll in virtual time.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetHarness.h"
#include "engine/text/EngineAction.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/VerticalListContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr INT32 kListX = 100, kListY = 50, kListWidth = 400, kListHeight = 400;

class Lists : public WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    TscTicksPerSecond();
  }
  // A list of rows of the given heights, all focusable.
  void Build(const std::vector<INT32> &heights, UINT32 margin = 0, CView *parent = nullptr) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2002, parent != nullptr ? parent : ContentView());
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->IsKindOf(CVerticalListContainer::kClass));
    list_ = static_cast<CVerticalListContainer *>(made.Get());
    made.Leak();  // the content view keeps it
    list_->ApplyProperties(Props({P(301, kListX), P(302, kListY), P(303, kListWidth), P(304, kListHeight),
                                  P(347, margin)}));
    for (INT32 height : heights) {
      RefPtr<CSetupItem> row = CSetupItem::Make(list_->GetContentView());
      row->GetView()->SetWidth(kListWidth);
      row->GetView()->SetHeight(height);
      row->SetFocusable(TRUE);
      row->SetState(kItemNormal);
      row->RefreshFocusEntry();
      rows_.push_back(row.Get());
    }
  }
  void TearDown() override {
    if (list_ != nullptr) list_->Release();
    WidgetHarness::TearDown();
  }
  CView *Scrolled() { return list_->GetContentView(); }
  void Focus(size_t row) { FocusViewInListeners(Manager(), rows_[row]->GetView()); }
  BOOLEAN Key(EngineAction action) { return list_->OnKey((UINT32)action); }
  // Runs frames until the scroll animation has run its 100 ms (and one more tick).
  void Settle() {
    for (int i = 0; i < 8; ++i) {
      Advance(16);
      Pass();
    }
  }
  BOOLEAN Visible(size_t row) {
    const CView *v = rows_[row]->GetView();
    return v->GetAbsoluteY() >= kListY && v->GetAbsoluteY() + v->GetHeight() <= kListY + kListHeight;
  }

  CVerticalListContainer *list_ = nullptr;
  std::vector<CSetupItem *> rows_;
};

TEST_F(Lists, RowsStackAndANeverFocusedListIgnoresUpAndDown) {
  Build(std::vector<INT32>(20, 50));
  EXPECT_EQ(Scrolled()->GetHeight(), 1000);
  EXPECT_EQ(rows_[3]->GetView()->GetY(), 150);
  EXPECT_TRUE(Key(EngineAction::Down));
  EXPECT_TRUE(Key(EngineAction::Up));
  EXPECT_EQ(Focused(), nullptr);
  EXPECT_EQ(Scrolled()->GetY(), 0);
  EXPECT_FALSE(Key(EngineAction::Enter));
}

TEST_F(Lists, DownStepsScrollsTheRowIntoViewAndRunsEndOnTheLastRow) {
  Build(std::vector<INT32>(20, 50), 10);  // 347: a spacing of 10 and a margin of 10
  EXPECT_EQ(Scrolled()->GetHeight(), 20 * 50 + 19 * 10);
  Focus(0);
  EXPECT_TRUE(Key(EngineAction::Down));
  EXPECT_EQ(Focused(), rows_[1]->GetView());
  Focus(7);
  EXPECT_TRUE(Key(EngineAction::Down));  // row 8 lies below the list: scrolled up to the margin
  EXPECT_EQ(Focused(), rows_[8]->GetView());
  // The scroll is animated: part of the way after 50 ms, there after 100.
  Advance(50);
  Pass();
  const INT32 midway = Scrolled()->GetY();
  EXPECT_LT(midway, 0);
  EXPECT_GT(midway, -140);
  Settle();
  EXPECT_EQ(Scrolled()->GetY(), -(8 * 60 + 50 - 400) - 10);  // its bottom at the margin
  Focus(19);
  EXPECT_TRUE(Key(EngineAction::Down));
  Settle();
  EXPECT_EQ(Focused(), rows_[19]->GetView());
  EXPECT_EQ(Scrolled()->GetY(), -(1190 - 400) - 10);  // End: the last row's bottom at the margin
  Focus(0);
  EXPECT_TRUE(Key(EngineAction::Up));  // Home
  Settle();
  EXPECT_EQ(Focused(), rows_[0]->GetView());
  EXPECT_EQ(Scrolled()->GetY(), 10);
}

TEST_F(Lists, PageDownMovesToTheCrossingRowAndStopsAtTheEnd) {
  Build({380, 380, 240});
  Focus(0);
  EXPECT_TRUE(Key(EngineAction::PageDown));
  EXPECT_EQ(Scrolled()->GetY(), -380);
  EXPECT_EQ(Focused(), rows_[2]->GetView());  // the first row whose top lies inside the list
  Scrolled()->SetY(-500);
  EXPECT_TRUE(Key(EngineAction::PageDown));
  EXPECT_EQ(Scrolled()->GetY(), -600);  // 1000 - 500 - 400: exactly to the end
  EXPECT_TRUE(Key(EngineAction::PageDown));
  EXPECT_EQ(Scrolled()->GetY(), -600);
  EXPECT_TRUE(Key(EngineAction::PageUp));
  EXPECT_EQ(Scrolled()->GetY(), -600 + 400 - (760 - 600));  // less the row crossing the top
  Scrolled()->SetY(0);
  EXPECT_TRUE(Key(EngineAction::PageUp));
  EXPECT_EQ(Scrolled()->GetY(), 0);
}

TEST_F(Lists, AShortListDoesNotPage) {
  Build({100, 100});
  Focus(1);
  EXPECT_TRUE(Key(EngineAction::PageDown));
  EXPECT_TRUE(Key(EngineAction::PageUp));
  EXPECT_EQ(Scrolled()->GetY(), 0);
  EXPECT_EQ(Focused(), rows_[1]->GetView());
}

TEST_F(Lists, ShowFocusedScrollsAtOnce) {
  Build(std::vector<INT32>(20, 50), 10);
  Focus(12);  // focused without a key: out of sight
  EXPECT_FALSE(Visible(12));
  list_->GetScroller()->GetView()->OnMessage(kMessageShowFocused);
  EXPECT_EQ(Scrolled()->GetY(), -(12 * 60 + 50 - 400) - 10);
  EXPECT_TRUE(Visible(12));
  list_->OnMessage(kMessageShowFocused);  // in sight: nothing
  EXPECT_EQ(Scrolled()->GetY(), -(12 * 60 + 50 - 400) - 10);
  Focus(1);
  list_->OnMessage(kMessageShowFocused);
  EXPECT_EQ(Scrolled()->GetY(), -60 + 10);  // its top at the margin
}

TEST_F(Lists, KeyMessagesFromRowsMoveTheFocus) {
  Build(std::vector<INT32>(20, 50));
  Focus(0);
  rows_[0]->OnKey((UINT32)EngineAction::Down);  // the item's message travels through the scroller
  EXPECT_EQ(Focused(), rows_[1]->GetView());
  rows_[1]->OnKey((UINT32)EngineAction::End);
  Settle();
  EXPECT_EQ(Focused(), rows_[19]->GetView());
  EXPECT_TRUE(Visible(19));
  EXPECT_EQ(list_->GetView()->GetLinkedView(), rows_[19]->GetView());
}

TEST_F(Lists, ShowingTheLastEntryScrollsWithoutMovingTheFocus) {
  RefPtr<RecordingItem> page = RecordingItem::Make(ContentView());
  Build(std::vector<INT32>(20, 50), 0, page->GetView());
  Focus(0);
  page->messages.clear();
  // The last row is told focus gained and lost once; the list tells its page of the first.
  EXPECT_TRUE(list_->OnKey(kActionShowLastEntry));
  Settle();
  EXPECT_EQ(Focused(), rows_[0]->GetView());
  EXPECT_EQ(Scrolled()->GetY(), -(1000 - 400));
  EXPECT_EQ(page->messages, (std::vector<UINT32>{kMessageChildFocused}));
  EXPECT_FALSE(rows_[19]->IsFocused());
}

}  // namespace
