// The stack and linear layouts on real views: placement, the content extent, hidden and
// layout-neutral children, the growing item array and re-linking after a removal.
#include <gtest/gtest.h>

#include <vector>

#include "gui/GuiHarness.h"
#include "widgets/LinearLayout.h"
#include "widgets/StackLayout.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class Layouts : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    holder_ = AddView(0, 0, 600, 600);
  }
  // A child added the way an item adds itself: appended, then the layout is told.
  CView *Child(INT32 width, INT32 height, BOOLEAN visible = TRUE, BOOLEAN neutral = FALSE) {
    RefPtr<CView> child = CView::Make(holder_);
    child->SetVisible(visible);
    child->SetLayoutNeutral(neutral);
    child->SetX(-1);
    child->SetY(-1);
    child->SetWidth(width);
    child->SetHeight(height);
    holder_->OnChildAdded(child.Get());
    return child.Get();
  }
  std::vector<INT32> Ys() {
    std::vector<INT32> ys;
    for (CView *c = holder_->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) ys.push_back(c->GetY());
    return ys;
  }

  CView *holder_ = nullptr;
};

TEST_F(Layouts, StackPlacesVisibleChildrenAndReportsTheirExtent) {
  struct Case {
    const char *name;
    std::vector<BOOLEAN> visible;
    std::vector<INT32> ys;
    INT32 extent;
  };
  const Case cases[] = {
      {"three visible", {TRUE, TRUE, TRUE}, {5, 39, 73}, 108},  // bottom 103 - top 5 + 2 x 5
      {"middle hidden", {TRUE, FALSE, TRUE}, {5, -1, 39}, 74},
      {"none visible", {FALSE, FALSE}, {-1, -1}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    while (holder_->GetFirstChild() != nullptr) holder_->RemoveChild(holder_->GetFirstChild());
    RefPtr<CStackLayout> stack = CStackLayout::Make();
    stack->SetPlace(4, 7);
    stack->SetPlace(5, 5);
    stack->SetPlace(6, 99);  // not a stack place
    stack->SetPlace(7, 4);
    holder_->SetLayout(stack.Get());
    for (BOOLEAN visible : c.visible) Child(100, 30, visible);
    EXPECT_EQ(Ys(), c.ys);
    EXPECT_EQ(stack->ContentExtent(), c.extent);
    for (CView *child = holder_->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
      EXPECT_EQ(child->GetX(), child->IsVisible() ? 7 + kStackIndent : -1);
    }
    EXPECT_EQ(stack->ChildCount(), c.visible.size());
  }
}

TEST_F(Layouts, LinearSkipsHiddenAndLayoutNeutralChildrenOnItsAxis) {
  RefPtr<CLinearLayout> vertical = CLinearLayout::Make(TRUE);
  vertical->SetPlace(9, 10);
  vertical->SetPlace(10, 2);
  holder_->SetLayout(vertical.Get());
  Child(50, 20);
  Child(50, 20, FALSE);
  Child(50, 20, TRUE, TRUE);
  Child(50, 30);
  EXPECT_EQ(Ys(), (std::vector<INT32>{10, -1, -1, 32}));
  EXPECT_EQ(holder_->GetFirstChild()->GetX(), -1);  // the cross axis is left alone

  // Horizontal: widths and x; a height change of a child re-runs the layout.
  vertical->SetPlace(8, 0);
  holder_->Relayout();
  std::vector<INT32> xs;
  for (CView *c = holder_->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) xs.push_back(c->GetX());
  EXPECT_EQ(xs, (std::vector<INT32>{10, -1, -1, 62}));
  holder_->GetFirstChild()->SetWidth(70);
  EXPECT_EQ(holder_->GetLastChild()->GetX(), 82);
}

TEST_F(Layouts, TheItemArrayGrowsByTwoHundredKeepingOrder) {
  RefPtr<CLinearLayout> layout = CLinearLayout::Make(TRUE);
  holder_->SetLayout(layout.Get());
  std::vector<CView *> added;
  for (int i = 0; i < 200; ++i) added.push_back(Child(10, 1));
  EXPECT_EQ(layout->ItemCapacity(), 200u);
  added.push_back(Child(10, 1));
  EXPECT_EQ(layout->ItemCount(), 201u);
  EXPECT_EQ(layout->ItemCapacity(), 400u);
  for (UINTN i = 0; i < added.size(); ++i) ASSERT_EQ(layout->Item(i), added[i]);
  EXPECT_EQ(added.back()->GetY(), 200);
}

TEST_F(Layouts, ApplyOrderAfterARemovalRelinksOnlyTheChildrenLeft) {
  RefPtr<CLinearLayout> layout = CLinearLayout::Make(TRUE);
  holder_->SetLayout(layout.Get());
  CView *a = Child(10, 10), *b = Child(10, 20), *c = Child(10, 30);
  holder_->SendChildToBack(c);  // child order c, a, b; the array keeps a, b, c
  holder_->RemoveChild(b);      // b is freed here
  EXPECT_EQ(layout->ItemCount(), 2u);
  layout->ApplyOrder(holder_);
  EXPECT_EQ(holder_->GetFirstChild(), a);
  EXPECT_EQ(a->GetNextSibling(), c);
  EXPECT_EQ(c->GetPreviousSibling(), a);
  EXPECT_EQ(c->GetNextSibling(), nullptr);
  EXPECT_EQ(holder_->GetLastChild(), c);
  EXPECT_EQ(Ys(), (std::vector<INT32>{0, 10}));
  layout->ApplyOrder(nullptr);  // nothing without a view
}

}  // namespace
