// The tab bar (a horizontal list of selectable labels) wider than its list: Left from the first
// tab wraps to the third and scrolls its right edge in; with 400 the ends go to the container;
// with 388 every move activates the new tab; Up and Down pass through. The advanced-mode page
// hands Left and Right from its pages to the tab bar and names the focused question.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/HorizontalListContainer.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PageContainer.h"
#include "widgets/VexoSetupPageContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr INT32 kBarX = 100, kBarWidth = 400, kTabWidth = 180, kMargin = 4;

class TabBars : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
  }

  // A focusable selectable label under the parent, bound to the descriptor.
  CSetupItem *AddLabel(CView *parent, const char16_t *text, INT32 width, NodeDescriptor *descriptor) {
    RefPtr<CSetupItem> label = MakeWidgetOfKind(1013, parent);
    label->SetEngineHandle(descriptor);
    label->ApplyProperties(Props({P(303, width), P(304, 30), P(305, 0xFFFFFFFF)}));
    label->SetCallback(RecordEvent);
    label->SetValueKind(105);
    label->SetData(PoolText(text), PoolTextSize(text));
    label->SetFocusable(TRUE);
    label->SetState(kItemNormal);
    label->RefreshFocusEntry();
    return label.Get();
  }
  // A tab bar of three tabs under the parent (the content view: inside a recording container).
  CHorizontalListContainer *BuildBar(std::initializer_list<StyleRow> style, CView *parent = nullptr) {
    if (parent == nullptr) {
      container_ = RecordingItem::Make(ContentView()).Get();
      parent = container_->GetItemContentView();
    }
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2003, parent);
    EXPECT_TRUE(made && made->IsKindOf(CHorizontalListContainer::kClass));
    auto *bar = static_cast<CHorizontalListContainer *>(made.Get());
    std::vector<StyleRow> rows = {P(301, kBarX), P(302, 40), P(303, kBarWidth), P(304, 30), P(347, kMargin)};
    rows.insert(rows.end(), style.begin(), style.end());
    bar->ApplyProperties(Props(rows));
    const char16_t *names[] = {u"Main", u"Tweaker", u"Advanced"};
    for (int i = 0; i < 3; ++i) tabs_.push_back(AddLabel(bar->GetContentView(), names[i], kTabWidth, &tabDescriptors_[i]));
    return bar;
  }
  void Settle() { RunFrames(8); }
  int FocusedTab() { return FocusedIndex(tabs_); }
  std::vector<UINT32> Passed() {
    std::vector<UINT32> out;
    for (UINT32 m : container_->messages)
      if (m >= kMessageNavigateLeft && m <= kMessageNavigateEnd) out.push_back(m);
    return out;
  }
  std::vector<const NodeDescriptor *> Activated() {
    std::vector<const NodeDescriptor *> out;
    for (const OwnerEvent &e : events())
      if (e.code == kEventActivate) out.push_back(e.descriptor);
    return out;
  }

  RecordingItem *container_ = nullptr;
  std::vector<CSetupItem *> tabs_;
  NodeDescriptor tabDescriptors_[3] = {};
};

TEST_F(TabBars, LeftFromTheFirstTabWrapsToTheThirdAndScrollsItsRightEdgeIn) {
  CHorizontalListContainer *bar = BuildBar({});
  CView *scrolled = bar->GetContentView();
  EXPECT_EQ(tabs_[1]->GetView()->GetX(), kTabWidth + kMargin);  // 347 is the spacing too
  ASSERT_GT(scrolled->GetWidth(), kBarWidth);
  FocusViewInListeners(Manager(), tabs_[0]->GetView());
  EXPECT_TRUE(tabs_[0]->OnKey((UINT32)EngineAction::Left));
  Settle();
  EXPECT_EQ(FocusedTab(), 2);
  const CView *third = tabs_[2]->GetView();
  EXPECT_EQ(third->GetAbsoluteX() + third->GetWidth(), kBarX + kBarWidth - kMargin);
  // Right wraps back to the first, which is scrolled in by its left edge.
  EXPECT_TRUE(tabs_[2]->OnKey((UINT32)EngineAction::Right));
  Settle();
  EXPECT_EQ(FocusedTab(), 0);
  EXPECT_EQ(tabs_[0]->GetView()->GetAbsoluteX(), kBarX + kMargin);
  // A step to a tab in sight scrolls nothing; one to a tab out of sight brings its right edge in.
  EXPECT_TRUE(tabs_[0]->OnKey((UINT32)EngineAction::Right));
  Settle();
  EXPECT_EQ(FocusedTab(), 1);
  EXPECT_EQ(tabs_[1]->GetView()->GetAbsoluteX(), kBarX + kMargin + kTabWidth + kMargin);
  EXPECT_TRUE(tabs_[1]->OnKey((UINT32)EngineAction::Right));
  Settle();
  EXPECT_EQ(FocusedTab(), 2);
  EXPECT_EQ(third->GetAbsoluteX() + kTabWidth, kBarX + kBarWidth - kMargin);
  // Up and Down pass through to the container unchanged; so does Tab.
  container_->messages.clear();
  tabs_[2]->OnKey((UINT32)EngineAction::Up);
  tabs_[2]->OnKey((UINT32)EngineAction::Down);
  EXPECT_EQ(Passed(), (std::vector<UINT32>{kMessageNavigateUp, kMessageNavigateDown}));
  EXPECT_EQ(FocusedTab(), 2);
  EXPECT_TRUE(Activated().empty());
}

TEST_F(TabBars, WithoutWrapBothEndsGoToTheContainerAndTheFocusStays) {
  CHorizontalListContainer *bar = BuildBar({P(400, 1)});
  EXPECT_TRUE(bar->NoWrap());
  FocusViewInListeners(Manager(), tabs_[0]->GetView());
  container_->messages.clear();
  tabs_[0]->OnKey((UINT32)EngineAction::Left);
  EXPECT_EQ(FocusedTab(), 0);
  FocusViewInListeners(Manager(), tabs_[2]->GetView());
  tabs_[2]->OnKey((UINT32)EngineAction::Right);
  EXPECT_EQ(FocusedTab(), 2);
  EXPECT_EQ(Passed(), (std::vector<UINT32>{kMessageNavigateLeft, kMessageNavigateRight}));
  // Keys routed to the bar itself report the ends as not handled; Home and End use the chain.
  EXPECT_FALSE(bar->OnKey((UINT32)EngineAction::Right));
  EXPECT_TRUE(bar->OnKey((UINT32)EngineAction::Home));
  EXPECT_EQ(FocusedTab(), 0);
  EXPECT_TRUE(bar->OnKey((UINT32)EngineAction::End));
  Settle();
  EXPECT_EQ(FocusedTab(), 2);
  EXPECT_LE(tabs_[2]->GetView()->GetAbsoluteX() + kTabWidth, kBarX + kBarWidth);
  EXPECT_FALSE(bar->OnKey((UINT32)EngineAction::Enter));
}

TEST_F(TabBars, ActivateOnFocusSendsEachNewTabEnter) {
  BuildBar({P(388, 1)});
  FocusViewInListeners(Manager(), tabs_[0]->GetView());
  EXPECT_TRUE(Activated().empty());  // a focus given by the page is no move of the bar
  tabs_[0]->OnKey((UINT32)EngineAction::Right);
  tabs_[1]->OnKey((UINT32)EngineAction::Right);
  tabs_[2]->OnKey((UINT32)EngineAction::Right);  // wraps
  tabs_[0]->OnKey((UINT32)EngineAction::Left);   // wraps back
  EXPECT_EQ(Activated(), (std::vector<const NodeDescriptor *>{&tabDescriptors_[1], &tabDescriptors_[2],
                                                               &tabDescriptors_[0], &tabDescriptors_[2]}));
}

TEST_F(TabBars, AdvancedPageGivesLeftAndRightToItsTabBarAndNamesTheFocusedQuestion) {
  RefPtr<CSetupItem> made = MakeWidgetOfKind(2011, ContentView());
  ASSERT_TRUE(made && made->IsKindOf(CVexoSetupPageContainer::kClass));
  ASSERT_FALSE(made->IsKindOf(CPageContainer::kClass));
  auto *frame = static_cast<CVexoSetupPageContainer *>(made.Get());
  NodeDescriptor frameDescriptor{}, question{}, other{};
  frame->SetEngineHandle(&frameDescriptor);
  frame->SetCallback(RecordEvent);
  frame->ApplyProperties(Props({P(301, 0), P(302, 0), P(303, 1024), P(304, 600)}));
  EXPECT_EQ(frame->FindTabBar(), nullptr);
  // A plain view first: the tab bar is the first child that is a horizontal list.
  CView::Make(frame->GetContentView());
  BuildBar({P(388, 1)}, frame->GetContentView());
  EXPECT_EQ(frame->FindTabBar(), tabs_[0]->GetView()->GetParent()->GetParent()->GetParent()->GetParent());
  // The page below: a page that hands its ends to the frame, with two questions.
  RefPtr<CSetupItem> page = MakeWidgetOfKind(2001, frame->GetContentView());
  page->ApplyProperties(Props({P(301, 0), P(302, 80), P(303, 800), P(304, 400), P(353, 1)}));
  CSetupItem *first = AddLabel(page->GetContentView(), u"Question", 300, &question);
  CSetupItem *second = AddLabel(page->GetContentView(), u"Other", 300, &other);
  second->GetView()->SetX(400);

  events().clear();
  FocusViewInListeners(Manager(), first->GetView());
  ASSERT_EQ(EventCodes(), std::vector<UINT32>{kEventFocusedQuestion});
  EXPECT_EQ(events()[0].descriptor, &frameDescriptor);
  EXPECT_EQ(events()[0].detail, &question);
  FocusViewInListeners(Manager(), second->GetView());
  EXPECT_EQ(events().back().detail, &other);
  // A tab that gains the focus is no question.
  events().clear();
  FocusViewInListeners(Manager(), tabs_[1]->GetView());
  EXPECT_TRUE(events().empty());

  // Left at the page's first question goes to the tab bar, which moves and activates a tab.
  FocusViewInListeners(Manager(), first->GetView());
  events().clear();
  EXPECT_TRUE(first->OnKey((UINT32)EngineAction::Left));
  EXPECT_EQ(FocusedTab(), 0);
  EXPECT_EQ(Activated(), std::vector<const NodeDescriptor *>{&tabDescriptors_[0]});
  // Right from the page's last question: to the tab after the tab bar's last one.
  FocusViewInListeners(Manager(), second->GetView());
  EXPECT_TRUE(second->OnKey((UINT32)EngineAction::Right));
  EXPECT_EQ(FocusedTab(), 1);
  // Tab goes on to the frame's container; the frame handles no key itself.
  EXPECT_FALSE(frame->OnKey((UINT32)EngineAction::Escape));
  EXPECT_FALSE(frame->OnKey((UINT32)EngineAction::Left));
}

TEST_F(TabBars, ATabBarWithoutWrapHandsItsEndBackToTheFrameOnce) {
  RefPtr<CSetupItem> frame = MakeWidgetOfKind(2011, ContentView());
  frame->ApplyProperties(Props({P(303, 1024), P(304, 600)}));
  BuildBar({P(400, 1)}, frame->GetContentView());
  FocusViewInListeners(Manager(), tabs_[0]->GetView());
  // The bar hands Left back to the frame, which gives it no second time.
  EXPECT_TRUE(tabs_[0]->OnKey((UINT32)EngineAction::Left));
  EXPECT_EQ(FocusedTab(), 0);
}

}  // namespace
