// The drawer: the corner that opens it (and the left edge that does not), the 700-ms slide in
// virtual time during which the pointer is ignored, a leave to the right that keeps it open, the
// leave to the left (from the drawer or from one of its items) that closes it to its home with
// the tray hidden and its items out of the focus chain, and the corner that opens it again.
#include <gtest/gtest.h>

#include "ReorderWorld.h"
#include "engine/text/EngineAction.h"
#include "widgets/DrawerContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr INT32 kLeft = 600, kTop = 100, kWidth = 200, kHeight = 300;

class Drawer : public ReorderWorld {
 protected:
  // Two items of 100 x 40 stacked in the tray from 10 px down, 10 px apart.
  void Build() {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2005, ContentView());
    ASSERT_TRUE(made);
    drawer_ = static_cast<CDrawerContainer *>(made.Get());
    drawer_->ApplyProperties(Props({P(301, kLeft), P(302, kTop), P(303, kWidth), P(304, kHeight), P(340, 0),
                                    P(346, 10), P(347, 10)}));
    for (int i = 0; i < 2; ++i) {
      RefPtr<CSetupItem> item = CSetupItem::Make(drawer_->GetContentView());
      item->GetView()->SetWidth(100);
      item->GetView()->SetHeight(40);
      item->SetFocusable(TRUE);
      item->SetState(kItemNormal);
      items_.push_back(item->GetView());
    }
    Pass();
  }
  void Point(INT32 x, INT32 y) {
    Move(x, y);
    PassUntilIdle();
  }
  void Slide() {
    for (int i = 0; i < 50 && drawer_->IsAnimating(); ++i) {
      Advance(16);
      Pass();
    }
    ASSERT_FALSE(drawer_->IsAnimating());
  }
  BOOLEAN TrayShown() const { return drawer_->GetContentView()->IsVisible(); }
  // An item's entry takes the focus only while it is enabled in the chain.
  BOOLEAN Focusable(size_t item) {
    FocusViewInListeners(Manager(), items_[item]);
    return Focused() == items_[item];
  }

  CDrawerContainer *drawer_ = nullptr;
  std::vector<CView *> items_;
};

TEST_F(Drawer, TheCornerOpensItAndTheLeftEdgeDoesNot) {
  Build();
  EXPECT_EQ(items_[1]->GetY(), 60);
  Point(kLeft + 2, kTop + 5);
  EXPECT_FALSE(drawer_->IsOpen());
  Point(kLeft + kWidth - 30, kTop + 5);  // 30 px from the right edge
  EXPECT_FALSE(drawer_->IsOpen());
  Point(kLeft + kWidth - 5, kTop + 25);  // 25 px down
  EXPECT_FALSE(drawer_->IsOpen());
  EXPECT_FALSE(TrayShown());
  EXPECT_FALSE(Focusable(0));

  Point(kLeft + kWidth - 5, kTop + 5);
  EXPECT_TRUE(drawer_->IsOpen());
  EXPECT_TRUE(drawer_->IsAnimating());
  // It slides in from the right: half way through the slide it is still right of home.
  Advance(350);
  Pass();
  EXPECT_TRUE(TrayShown());
  EXPECT_GT(drawer_->GetView()->GetX(), kLeft);
  EXPECT_LT(drawer_->GetView()->GetX(), kLeft + kWidth);
  Slide();
  EXPECT_EQ(drawer_->GetView()->GetX(), kLeft);
  EXPECT_TRUE(Focusable(0));
  EXPECT_TRUE(Focusable(1));
  EXPECT_TRUE(drawer_->OnKey((UINT32)EngineAction::Up));
  EXPECT_EQ(Focused(), items_[0]);
  EXPECT_FALSE(drawer_->OnKey((UINT32)EngineAction::Up));  // no wrap-around
}

TEST_F(Drawer, OnlyALeaveToTheLeftOfHomeClosesItAndTheCornerOpensItAgain) {
  Build();
  Point(kLeft + kWidth - 5, kTop + 5);
  ASSERT_TRUE(drawer_->IsAnimating());
  Point(kLeft - 50, kTop + 200);  // left during the slide: ignored
  Slide();
  EXPECT_TRUE(drawer_->IsOpen());

  Point(kLeft + 150, kTop + 200);
  Point(kLeft + kWidth + 30, kTop + 200);  // out to the right
  EXPECT_TRUE(drawer_->IsOpen());

  Point(kLeft + 150, kTop + 200);
  Point(kLeft - 30, kTop + 200);  // out to the left
  EXPECT_FALSE(drawer_->IsOpen());
  EXPECT_TRUE(drawer_->IsAnimating());
  Slide();
  EXPECT_EQ(drawer_->GetView()->GetX(), kLeft);
  EXPECT_EQ(drawer_->GetView()->GetY(), kTop);
  EXPECT_FALSE(TrayShown());
  EXPECT_TRUE(drawer_->GetView()->IsVisible());
  EXPECT_FALSE(Focusable(0));
  EXPECT_FALSE(Focusable(1));

  Point(kLeft + kWidth - 5, kTop + 5);
  EXPECT_TRUE(drawer_->IsOpen());
  Slide();
  EXPECT_TRUE(TrayShown());
  EXPECT_TRUE(Focusable(1));
}

TEST_F(Drawer, LeavingFromAnItemOutToTheLeftClosesIt) {
  Build();
  Point(kLeft + kWidth - 5, kTop + 5);
  Slide();
  Point(kLeft + 50, kTop + 30);  // over the first item
  Point(kLeft + 50, kTop + 75);  // over the second: still inside
  EXPECT_TRUE(drawer_->IsOpen());
  Point(kLeft - 40, kTop + 75);
  EXPECT_FALSE(drawer_->IsOpen());
  Slide();
  EXPECT_FALSE(TrayShown());
}

TEST_F(Drawer, ARunningSlideGivesItsSlotBackWithTheDrawer) {
  Build();
  Point(kLeft + kWidth - 5, kTop + 5);
  ASSERT_TRUE(drawer_->SlideRecord().Running);
  ASSERT_GE(drawer_->SlideRecord().RegistryIndex, 0);
  ContentView()->RemoveChild(drawer_->GetView());
  Advance(100);
  Pass();  // the registry no longer ticks a freed slide
}

}  // namespace
