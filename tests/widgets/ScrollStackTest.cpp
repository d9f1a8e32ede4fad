// The scroll stack: placement and extent, a drag that swaps and reports the bound ids in their
// new order with the focus chain following, a drag across held on its line, children without
// ids, a scrolled stack that keeps the dragged item inside, and Up past the first item.
#include <gtest/gtest.h>

#include <vector>

#include "ReorderWorld.h"
#include "engine/text/EngineAction.h"
#include "toolkit/items/ItemMessages.h"
#include "widgets/IdList.h"
#include "widgets/ScrollStackContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class Stack : public ReorderWorld {
 protected:
  // Four items of 300 x 40 in a vertical stack at (100, 100), start offset and spacing 5, the
  // ids bound to the first of them; the stack sits in a recording container.
  void Build(std::vector<UINT16> ids, INT32 height = 400, UINT32 orientation = 0, int count = 4) {
    container_ = RecordingItem::Make(ContentView()).Get();
    container_->GetView()->SetWidth(1024);
    container_->GetView()->SetHeight(768);
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2007, container_->GetView());
    ASSERT_TRUE(made);
    stack_ = static_cast<CScrollStackContainer *>(made.Get());
    stack_->ApplyProperties(
        Props({P(301, 100), P(302, 100), P(303, 300), P(304, height), P(340, orientation), P(346, 5), P(347, 5)}));
    for (int i = 0; i < count; ++i) {
      items_.push_back(AddItem(stack_->GetContentView(), orientation == 0 ? 300 : 40, orientation == 0 ? 40 : 60)->GetView());
    }
    UINT32 length = 0;
    IdListHead *list = MakeIdList(ids.data(), (UINT16)ids.size(), &length);
    ASSERT_NE(list, nullptr);
    stack_->SetDisplayFormat(kFormatIdList);
    stack_->SetData(list, length);
    stack_->SetCallback(RecordEvent);
    stack_->SetEngineHandle(&descriptor_);
    Pass();
  }
  std::vector<INT32> Ys() const {
    std::vector<INT32> ys;
    for (CView *v : items_) ys.push_back(v->GetY());
    return ys;
  }
  // The ids of the last event 9.
  std::vector<UINT16> Reported(size_t count) const {
    for (auto e = events().rbegin(); e != events().rend(); ++e) {
      if (e->code != 9) continue;
      const auto *ids = static_cast<const UINT16 *>(e->detail);
      return std::vector<UINT16>(ids, ids + count);
    }
    return {};
  }

  RecordingItem *container_ = nullptr;
  CScrollStackContainer *stack_ = nullptr;
  std::vector<CView *> items_;
};

TEST_F(Stack, ItemsStackFromTheStartOffsetAndTheStackTakesTheirExtent) {
  Build({1, 2, 3, 4});
  EXPECT_EQ(Ys(), (std::vector<INT32>{5, 50, 95, 140}));
  EXPECT_EQ(stack_->GetLayout()->VerticalExtent(), 185);
  EXPECT_EQ(stack_->GetContentView()->GetHeight(), 185);
  for (size_t i = 0; i < items_.size(); ++i) EXPECT_EQ(items_[i]->GetId(), i + 1);
}

TEST_F(Stack, DraggingTheThirdOverTheSecondReportsTheNewOrder) {
  Build({7, 3, 0, 5});
  Drag(items_[2], 0, -35);
  EXPECT_EQ(Ys(), (std::vector<INT32>{5, 95, 50, 140}));
  ASSERT_EQ(EventCodes(), std::vector<UINT32>{9});
  EXPECT_EQ(events()[0].descriptor, &descriptor_);
  EXPECT_EQ(Reported(4), (std::vector<UINT16>{7, 0, 3, 5}));
  EXPECT_EQ(Children(stack_->GetContentView()), (std::vector<CView *>{items_[0], items_[2], items_[1], items_[3]}));
  EXPECT_EQ(Chain(), (std::vector<CView *>{items_[0], items_[2], items_[1], items_[3]}));
}

TEST_F(Stack, AHorizontalStackReordersAlongX) {
  Build({1, 2, 3, 4}, 100, 1);
  std::vector<INT32> xs;
  for (CView *v : items_) xs.push_back(v->GetX());
  EXPECT_EQ(xs, (std::vector<INT32>{5, 50, 95, 140}));
  EXPECT_EQ(stack_->GetContentView()->GetWidth(), 185);
  Drag(items_[2], -35, 30);  // the y is held at home
  EXPECT_EQ(items_[2]->GetX(), 50);
  EXPECT_EQ(items_[2]->GetY(), 0);
  EXPECT_EQ(Reported(4), (std::vector<UINT16>{1, 3, 2, 4}));
  EXPECT_EQ(Chain(), (std::vector<CView *>{items_[0], items_[2], items_[1], items_[3]}));
}

TEST_F(Stack, AnOrderLongerThanTwentyReordersWhole) {
  std::vector<UINT16> ids;
  for (UINT16 i = 0; i < 24; ++i) ids.push_back((UINT16)(100 + i));
  Build(ids, 1200, 0, 24);
  Drag(items_[1], 0, -45);
  std::vector<UINT16> expected = ids;
  std::swap(expected[0], expected[1]);
  EXPECT_EQ(Reported(24), expected);
  std::vector<CView *> order = items_;
  std::swap(order[0], order[1]);
  EXPECT_EQ(Chain(), order);
}

TEST_F(Stack, ADragAcrossStaysOnItsLine) {
  Build({1, 2, 3, 4});
  Drag(items_[1], 120, 10, 4, false);
  EXPECT_EQ(items_[1]->GetX(), 0);
  Drop();
  EXPECT_EQ(Ys(), (std::vector<INT32>{5, 50, 95, 140}));
  EXPECT_EQ(Reported(4), (std::vector<UINT16>{1, 2, 3, 4}));
}

TEST_F(Stack, ChildrenWithoutIdsKeepTheirPlacesAndStayOutOfTheReport) {
  Build({4, 9, 2});  // the fourth item has no id
  Drag(items_[0], 0, 48);
  EXPECT_EQ(Ys(), (std::vector<INT32>{50, 5, 95, 140}));
  EXPECT_EQ(items_[3]->GetId(), 0u);
  EXPECT_EQ(Children(stack_->GetContentView()).back(), items_[3]);
  EXPECT_EQ(Reported(3), (std::vector<UINT16>{9, 4, 2}));
}

TEST_F(Stack, AScrolledStackKeepsTheDraggedItemInside) {
  Build({1, 2, 3, 4}, 100);
  FocusViewInListeners(Manager(), items_[0]);
  EXPECT_TRUE(stack_->OnKey((UINT32)EngineAction::End));
  for (int i = 0; i < 8; ++i) {
    Advance(16);
    Pass();
  }
  const CView *stackView = stack_->GetContentView();
  ASSERT_LT(stackView->GetY(), 0);  // scrolled to the end
  // Up past the stack's start: the item swaps its way to the top and stops at the offset.
  Drag(items_[2], 0, -150, 6, false);
  EXPECT_EQ(items_[2]->GetY(), 5);
  EXPECT_GE(items_[2]->GetAbsoluteY(), stackView->GetAbsoluteY() + 5);
  Drop();
  EXPECT_EQ(Ys(), (std::vector<INT32>{50, 95, 5, 140}));
  EXPECT_EQ(Reported(4), (std::vector<UINT16>{3, 1, 2, 4}));
  // And down past its end.
  Drag(items_[3], 0, 120, 6, false);
  EXPECT_EQ(items_[3]->GetY(), 140);
  EXPECT_LE(items_[3]->GetAbsoluteY() + 40, stackView->GetAbsoluteY() + stackView->GetHeight());
  Drop();
  EXPECT_EQ(Ys(), (std::vector<INT32>{50, 95, 5, 140}));
}

TEST_F(Stack, UpOnTheFirstItemPostsUpToTheContainer) {
  Build({1, 2, 3, 4});
  FocusViewInListeners(Manager(), items_[1]);
  Key(SCAN_UP);
  PassUntilIdle();
  EXPECT_EQ(Focused(), items_[0]);
  container_->messages.clear();
  Key(SCAN_UP);
  PassUntilIdle();
  EXPECT_EQ(Focused(), items_[0]);
  EXPECT_EQ(container_->messages, std::vector<UINT32>{kMessageNavigateUp});
  // Across a vertical stack, Left goes straight to the container.
  container_->messages.clear();
  Key(SCAN_LEFT);
  PassUntilIdle();
  EXPECT_EQ(container_->messages, std::vector<UINT32>{kMessageNavigateLeft});
}

}  // namespace
