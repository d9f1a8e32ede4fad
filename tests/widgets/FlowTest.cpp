// The flow container: rows that wrap, the drag that swaps with a neighbour past half its width,
// the margin clamp, a snap home, the focus chain after a release, a dozen reorders that lose
// nothing, and a dragged child removed before its release.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ReorderWorld.h"
#include "widgets/FlowContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class Flow : public ReorderWorld {
 protected:
  // count items of 100 x 40 in a 350 x 300 flow at (50, 100), margins and gaps 10.
  void Build(int count) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2006, ContentView());
    ASSERT_TRUE(made);
    flow_ = static_cast<CFlowContainer *>(made.Get());
    flow_->ApplyProperties(Props({P(301, 50), P(302, 100), P(303, 350), P(304, 300), P(342, 10), P(343, 10),
                                  P(344, 10), P(345, 10)}));
    for (int i = 0; i < count; ++i) items_.push_back(AddItem(flow_->GetContentView(), 100, 40)->GetView());
    Pass();
  }
  std::vector<INT32> Xs() const {
    std::vector<INT32> xs;
    for (CView *v : items_) xs.push_back(v->GetX());
    return xs;
  }

  CFlowContainer *flow_ = nullptr;
  std::vector<CView *> items_;
};

TEST_F(Flow, RowsWrapLikeWords) {
  Build(4);
  EXPECT_EQ(Xs(), (std::vector<INT32>{10, 120, 230, 10}));
  EXPECT_EQ(items_[0]->GetY(), 10);
  EXPECT_EQ(items_[2]->GetY(), 10);
  EXPECT_EQ(items_[3]->GetY(), 60);  // 340 + 100 + 10 > 350
}

TEST_F(Flow, DraggingPastHalfAWidthSwapsAndTheFocusChainFollows) {
  Build(3);
  Drag(items_[0], 60, 0);
  EXPECT_EQ(Xs(), (std::vector<INT32>{120, 10, 230}));
  EXPECT_EQ(Children(flow_->GetContentView()), (std::vector<CView *>{items_[1], items_[0], items_[2]}));
  EXPECT_EQ(Chain(), (std::vector<CView *>{items_[1], items_[0], items_[2]}));
  // Right from the second slot now reaches the third item.
  FocusViewInListeners(Manager(), items_[0]);
  EXPECT_TRUE(flow_->OnKey(2));
  EXPECT_EQ(Focused(), items_[2]);
  EXPECT_FALSE(flow_->OnKey(2));  // no wrap-around
}

TEST_F(Flow, TheMarginHoldsTheDragAndAShortDragSnapsHome) {
  Build(3);
  Drag(items_[0], -40, 15, 4, false);
  EXPECT_EQ(items_[0]->GetX(), 10);
  Drop();
  EXPECT_EQ(Xs(), (std::vector<INT32>{10, 120, 230}));
  EXPECT_EQ(items_[0]->GetY(), 10);

  Drag(items_[1], 45, 0);  // less than half a width
  EXPECT_EQ(Xs(), (std::vector<INT32>{10, 120, 230}));
  EXPECT_EQ(Chain(), (std::vector<CView *>{items_[0], items_[1], items_[2]}));

  // A press and release without a move changes nothing either, however often.
  for (int i = 0; i < 2; ++i) Drag(items_[2], 0, 0, 1);
  EXPECT_EQ(Xs(), (std::vector<INT32>{10, 120, 230}));
  EXPECT_EQ(Children(flow_->GetContentView()), items_);
}

TEST_F(Flow, TwelveItemsReorderWithoutLosingOne) {
  Build(12);
  const INT32 moves[][2] = {{110, 0}, {-110, 0}, {220, 0}, {60, 10}, {-60, -5}, {110, 0}, {-220, 0}, {0, 50}};
  for (size_t i = 0; i < std::size(moves); ++i) {
    Drag(items_[(i * 5) % items_.size()], moves[i][0], moves[i][1]);
    std::vector<CView *> children = Children(flow_->GetContentView());
    std::vector<CView *> chain = Chain();
    ASSERT_EQ(children.size(), 12u);
    EXPECT_EQ(chain, children) << "drag " << i;
    std::vector<CView *> sorted = children;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Every child on a slot of the grid, in reading order.
    for (size_t k = 0; k < children.size(); ++k) {
      EXPECT_EQ(children[k]->GetX(), (INT32)(10 + 110 * (k % 3))) << "drag " << i << " slot " << k;
      EXPECT_EQ(children[k]->GetY(), (INT32)(10 + 50 * (k / 3))) << "drag " << i << " slot " << k;
    }
  }
  EXPECT_NE(Children(flow_->GetContentView()), items_);
}

TEST_F(Flow, ADraggedChildRemovedBeforeItsReleaseIsForgotten) {
  Build(4);
  Drag(items_[0], 60, 0, 4, false);
  ASSERT_EQ(items_[1]->GetX(), 10);
  flow_->GetContentView()->RemoveChild(items_[0]);  // freed here
  Drop();
  // Another item's press and release moves only itself.
  Drag(items_[2], 0, 0, 1);
  EXPECT_EQ(Children(flow_->GetContentView()), (std::vector<CView *>{items_[1], items_[2], items_[3]}));
  EXPECT_EQ(items_[1]->GetX(), 10);
  EXPECT_EQ(items_[2]->GetX(), 120);
  EXPECT_EQ(items_[3]->GetX(), 230);
  EXPECT_EQ(flow_->GetLayout()->ItemCount(), 3u);
}

}  // namespace
