// The field-row packer's cases and the question row: Tab, Left and Right by navigation mode,
// owner event 3 with its detail, the bar by focus and hover, and the bar's height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/FieldRowLayout.h"
#include "widgets/OwnerEvent.h"
#include "widgets/RowContainer.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

using Rows = WidgetHarness;

// For an ordinary box only the size matters, because the layout overwrites its position; a neutral
// one keeps the x and y given here, and the others are packed around it.
struct Box {
  INT32 w, h;
  BOOLEAN neutral = FALSE;
  INT32 x = 0, y = 0;  // where a neutral one stands
};

// Every case gets its own row and layout, so no position or setting carries over from one case to
// the next.
TEST_F(Rows, ThePackerPlacesFirstFitFromEitherSide) {
  struct Case {
    const char *name;
    INT32 width, height;
    UINT32 mode;
    INT32 left, top, hgap, vgap;
    std::vector<Box> boxes;
    std::vector<std::pair<INT32, INT32>> placed;
    INT32 extent;
  };
  // With left 10 and a gap of 20, the second box starts at 10 + 300 + 20 = 330 and ends at 530:
  // that fits in 600, but in 500 it wraps to y = 30 + 5 = 35, making the extent 65. From the
  // right, the last box ends at the margin: 600 - 10 - 200 = 390. The obstacle covers x 100 to
  // 200, so the 150 wide box cannot start at 10 and goes to 200 + 20 = 220. The top margin counts
  // twice in the extent: 4 + 30 + 4 = 38.
  const Case cases[] = {
      {"side by side", 600, 30, 0, 10, 0, 20, 5, {{300, 30}, {200, 30}}, {{10, 0}, {330, 0}}, 30},
      {"wraps below", 500, 30, 0, 10, 0, 20, 5, {{300, 30}, {200, 30}}, {{10, 0}, {10, 35}}, 65},
      {"from the right", 600, 30, kPackFromRight, 10, 0, 20, 5, {{300, 30}, {200, 30}}, {{75, 0}, {390, 0}}, 30},
      {"around an obstacle", 600, 30, 0, 10, 0, 20, 5, {{100, 30, TRUE, 100, 0}, {150, 30}, {300, 30}},
       {{100, 0}, {220, 0}, {10, 35}}, 65},
      {"top margin", 600, 30, 0, 10, 4, 20, 5, {{300, 30}}, {{10, 4}}, 38},
      // Negative gaps count as 0: the second box stops touching the first, and the packing ends.
      {"negative gaps", 600, 30, 0, 10, 0, -50, -50, {{300, 30}, {200, 30}}, {{10, 0}, {310, 0}}, 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CView *row = AddView(0, 0, c.width, c.height);
    RefPtr<CFieldRowLayout> layout = CFieldRowLayout::Make();
    layout->SetPlace(4, c.left);
    layout->SetPlace(5, c.top);
    layout->SetPlace(6, c.hgap);
    layout->SetPlace(7, c.vgap);
    layout->SetMode(c.mode);
    std::vector<CView *> views;
    for (const Box &box : c.boxes) {
      RefPtr<CView> view = CView::Make(row);
      view->SetLayoutNeutral(box.neutral);
      view->SetX(box.x);
      view->SetY(box.y);
      view->SetWidth(box.w);
      view->SetHeight(box.h);
      views.push_back(view.Get());
    }
    // The layout is attached once its settings and all the children are in place; attaching packs
    // them at once, so the positions below are read without running a pass.
    row->SetLayout(layout.Get());
    for (size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(views[i]->GetX(), c.placed[i].first) << i;
      EXPECT_EQ(views[i]->GetY(), c.placed[i].second) << i;
    }
    EXPECT_EQ(layout->ContentExtent(), c.extent);
  }
}

// Two children of 400 do not fit side by side in 600, so the second goes to y 30 even though the
// first is hidden. The extent counts visible children only up to the first hidden one, which here
// is the very first, so it is 0.
TEST_F(Rows, TheExtentCoversOnlyTheLeadingVisibleChildren) {
  CView *row = AddView(0, 0, 600, 100);
  RefPtr<CFieldRowLayout> layout = CFieldRowLayout::Make();
  for (int i = 0; i < 2; ++i) {
    RefPtr<CView> view = CView::Make(row);
    view->SetWidth(400);
    view->SetHeight(30);
  }
  row->GetFirstChild()->SetVisible(FALSE);  // hidden children are placed, but end the run
  row->SetLayout(layout.Get());
  EXPECT_EQ(row->GetLastChild()->GetY(), 30);
  EXPECT_EQ(layout->ContentExtent(), 0);
}

class QuestionRow : public WidgetHarness {
 protected:
  // A row of two focusable items under a container that records what reaches it.
  void Build(UINT32 navigationMode, INT32 height = 40) {
    container_ = AddView(0, 0, 800, 400);
    recorder_ = RecordingItem::Make(container_);
    row_ = CRowContainer::Make(recorder_->GetView());
    row_->SetEngineHandle(&descriptor_);
    row_->SetCallback(RecordEvent);
    // The values tie in with the tests: 342 is the left margin and 344 the gap, which puts the
    // items at 10 and 330, 336 and 337 are the two bar colours, and 407 selects the navigation
    // mode.
    row_->ApplyProperties(Props({P(301, 0), P(302, 0), P(303, 700), P(304, (UINT32)height), P(336, kFocusBar),
                                 P(337, kHoverBar), P(342, 10), P(344, 20), P(407, navigationMode)}));
    for (INT32 width : {300, 200}) {
      RefPtr<CSetupItem> item = CSetupItem::Make(row_->GetContentView());
      item->GetView()->SetWidth(width);
      item->GetView()->SetHeight(30);
      item->SetFocusable(TRUE);
      item->SetState(kItemNormal);
      // The focus entry is refreshed after the focusable flag and the state are set, since it has
      // to reflect both; a later state change needs another refresh.
      item->RefreshFocusEntry();
      items_.push_back(item.Get());
    }
  }
  void Focus(CSetupItem *item) { FocusViewInListeners(Manager(), item->GetView()); }

  static constexpr UINT32 kFocusBar = 0x661CECFE, kHoverBar = 0x33F421CC;
  CView *container_ = nullptr;
  RefPtr<RecordingItem> recorder_;
  RefPtr<CRowContainer> row_;
  // Plain pointers in child order: the items live on under the row's content view after the local
  // references in Build are gone.
  std::vector<CSetupItem *> items_;
};

// The bar keeps 3 px free above and below: a row of 40 gives it 40 - 6 = 34. At 5 the difference
// would be -1 and is held at 0; at 6 it is exactly 0.
TEST_F(QuestionRow, ItemsArePackedAndTheBarSitsInsideTheRow) {
  Build(0);
  EXPECT_EQ(items_[0]->GetView()->GetX(), 10);
  EXPECT_EQ(items_[1]->GetView()->GetX(), 330);
  EXPECT_EQ(row_->GetBarView()->GetY(), 3);
  EXPECT_EQ(row_->GetBarView()->GetHeight(), 34);
  EXPECT_EQ(row_->GetBarView()->GetWidth(), 700);
  row_->GetView()->SetHeight(5);
  EXPECT_EQ(row_->GetBarView()->GetHeight(), 0);
  row_->GetView()->SetHeight(6);
  EXPECT_EQ(row_->GetBarView()->GetHeight(), 0);
}

TEST_F(QuestionRow, TabCyclesInsideTheRowInModeOne) {
  Build(1);
  Focus(items_[1]);
  // Giving the focus above already sent messages to the container, so the record is emptied to
  // leave only what the keys cause.
  recorder_->messages.clear();
  EXPECT_TRUE(items_[1]->OnKey((UINT32)EngineAction::NextField));
  EXPECT_EQ(Focused(), items_[0]->GetView());
  EXPECT_TRUE(items_[0]->OnKey((UINT32)EngineAction::Left));  // wraps backwards to the last
  EXPECT_EQ(Focused(), items_[1]->GetView());
  EXPECT_TRUE(items_[1]->OnKey((UINT32)EngineAction::Right));
  EXPECT_EQ(Focused(), items_[0]->GetView());
  // Focus changes are still reported upwards, but no navigation message may get out, because in
  // mode 1 the row handles these keys itself.
  for (UINT32 m : recorder_->messages) {
    EXPECT_TRUE(m == kMessageChildFocused || m == kMessageChildUnfocused) << m;
  }
  // The only focusable item gets the focus back.
  items_[1]->SetState(kItemDisabled);
  // Without this refresh the chain would still offer the disabled item, and Right would have
  // somewhere else to go.
  items_[1]->RefreshFocusEntry();
  items_[0]->OnKey((UINT32)EngineAction::Right);
  EXPECT_EQ(Focused(), items_[0]->GetView());
}

// The row turns each key into its navigation message and leaves the focus alone. The recording
// container does not act on the messages, so the focus must still be on the first item afterwards.
TEST_F(QuestionRow, InModeZeroTheKeysGoToTheContainer) {
  Build(0);
  Focus(items_[0]);
  recorder_->messages.clear();
  for (EngineAction key : {EngineAction::NextField, EngineAction::Left, EngineAction::Right}) {
    items_[0]->OnKey((UINT32)key);
  }
  EXPECT_EQ(recorder_->messages,
            (std::vector<UINT32>{kMessageNavigateTab, kMessageNavigateLeft, kMessageNavigateRight}));
  EXPECT_EQ(Focused(), items_[0]->GetView());
}

// The bar's colour is checked at each step: hover alone gives the hover colour, focus replaces it
// while the pointer stays, and losing the focus gives 0 rather than going back to the hover
// colour.
TEST_F(QuestionRow, FocusSendsEvent3AndTheBarFollowsFocusBeforeHover) {
  Build(0);
  CView *bar = row_->GetBarView();
  items_[0]->OnPointerEnter(1, 1, 0, items_[0]->GetView());
  EXPECT_EQ(bar->GetBackgroundColor(), kHoverBar);
  Focus(items_[0]);
  EXPECT_EQ(bar->GetBackgroundColor(), kFocusBar);
  EXPECT_EQ(row_->GetView()->GetLinkedView(), items_[0]->GetView());
  // The toolkit's focused view is the row, and the row's linked view leads on to the item that was
  // given the focus.
  EXPECT_EQ(gToolkit.FocusedView, row_->GetView());
  // Losing the focus clears the bar although the pointer is still over the row.
  GetFocusManager()->UnfocusView(items_[0]->GetView());
  EXPECT_EQ(bar->GetBackgroundColor(), 0u);
  EXPECT_TRUE(row_->RowHovered());
  // Exactly two events: the pointer's entry sends none. Gaining and losing the focus share one
  // code, so the owner can tell them apart only by the detail word, which is absent on gaining.
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0].code, kEventRowFocus);
  EXPECT_FALSE(events()[0].detailWord.has_value());
  EXPECT_EQ(events()[1].code, kEventRowFocus);
  EXPECT_EQ(events()[1].detailWord, kRowUnfocusedDetail);
  EXPECT_EQ(events()[1].descriptor, &descriptor_);
  EXPECT_EQ(recorder_->messages,
            (std::vector<UINT32>{kMessageChildFocused, kMessageChildUnfocused}));
}

}  // namespace

namespace {

// Sizes travel upwards here: the item's height sets the layout's extent, that sets the content
// view's height, then the row's, and finally the bar's. The row is given no height of its own; 330
// makes it follow its content.
TEST_F(Rows, ARowThatSizesItselfFollowsItsContentAPassLater) {
  RefPtr<CRowContainer> row = CRowContainer::Make(ContentView());
  row->ApplyProperties(Props({P(303, 600), P(330, 1), P(343, 5)}));
  RefPtr<CSetupItem> item = CSetupItem::Make(row->GetContentView());
  item->GetView()->SetWidth(200);
  item->GetView()->SetHeight(30);
  Pass();
  EXPECT_EQ(row->GetLayout()->ContentExtent(), 40);  // 30 + twice the top margin
  EXPECT_EQ(row->GetContentView()->GetHeight(), 40);
  EXPECT_EQ(row->GetView()->GetHeight(), 40);
  EXPECT_EQ(row->GetBarView()->GetHeight(), 34);
  // Only the item is changed and nothing is called on the row. After the pass the extent is 5 + 60
  // + 5 = 70 and the bar is 70 - 6 = 64.
  item->GetView()->SetHeight(60);
  Pass();  // the layout view's relayout reaches the row through its listener
  EXPECT_EQ(row->GetContentView()->GetHeight(), 70);
  EXPECT_EQ(row->GetView()->GetHeight(), 70);
  EXPECT_EQ(row->GetBarView()->GetHeight(), 64);
}

}  // namespace
