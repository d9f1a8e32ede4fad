// The common item frame (its layers as data and the outer blur on screen), the listener the
// containers add to their views, the routing of presses without a drag mode, and the item
// base's handling of a child's message.
#include <gtest/gtest.h>

#include <vector>

#include "gui/GuiHarness.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/items/SetupItem.h"
#include "widgets/ItemFrameLayers.h"
#include "widgets/MemberListener.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// A widget that records what reaches its view.
class RecordingWidget : public CWidget {
 public:
  static RefPtr<RecordingWidget> Make(CView *parent) {
    auto *widget = new RecordingWidget();
    widget->CreateView(parent);
    return RefPtr<RecordingWidget>::Adopt(widget);
  }
  void OnPrimaryDown(INT32 x, INT32 y, UINT32, CView *) override { events.push_back({'d', x, y}); }
  void OnPrimaryUp(INT32 x, INT32 y, UINT32, CView *) override { events.push_back({'u', x, y}); }
  void OnMessage(UINT32 message) override { messages.push_back(message); }
  struct Event {
    char kind;
    INT32 x, y;
    bool operator==(const Event &) const = default;
  };
  std::vector<Event> events;
  std::vector<UINT32> messages;
};

class ItemFrame : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    ContentView()->SetBackgroundColor(0xFFFFFFFF);
  }
  RefPtr<CSetupItem> Item(CView *parent, INT32 w, INT32 h) {
    RefPtr<CSetupItem> item = CSetupItem::Make(parent);
    item->GetView()->SetWidth(w);
    item->GetView()->SetHeight(h);
    return item;
  }
};

TEST_F(ItemFrame, LayersFollowTheFlagsMarginAndRadius) {
  RefPtr<CSetupItem> item = Item(ContentView(), 100, 40);
  FrameLayer layers[kMaxFrameLayers];
  // A setup item starts with every layer off.
  EXPECT_EQ(ItemFrameLayers(*item, layers), 0u);

  struct Case {
    INT32 margin, radius;
    UINTN count;
    gfx::Rect rect;
    float blur;
  };
  const Case cases[] = {
      {3, 0, 3, {3, 3, 97, 37}, 1},   // the setup item's defaults: square, blur 1
      {0, 0, 2, {0, 0, 100, 40}, 0},  // margin 0: the view bounds, and no shadow
      {2, 0, 2, {2, 2, 98, 38}, 0},   // a margin of 2 leaves no blur radius
      {10, 6, 3, {10, 10, 90, 30}, 8},
  };
  item->GetView()->SetFrameShadow(TRUE);
  item->GetView()->SetFrameBorder(TRUE);
  item->GetView()->SetFrameFill(TRUE);
  item->ShadowColor = 0xFF000001;
  for (const Case &c : cases) {
    item->ShadowMargin = c.margin;
    item->CornerRadius = c.radius;
    const UINTN count = ItemFrameLayers(*item, layers);
    ASSERT_EQ(count, c.count) << "margin " << c.margin;
    const FrameLayerKind order[] = {FrameLayerKind::Shadow, FrameLayerKind::Border, FrameLayerKind::Fill};
    for (UINTN i = 0; i < count; ++i) {
      EXPECT_EQ(layers[i].Kind, order[i + 3 - count]);
      EXPECT_EQ(layers[i].Rect.left, c.rect.left);
      EXPECT_EQ(layers[i].Rect.bottom, c.rect.bottom);
      EXPECT_EQ(layers[i].Radius, (float)c.radius);
    }
    if (count == 3) {
      EXPECT_EQ(layers[0].BlurRadius, c.blur);
      EXPECT_EQ(layers[0].Color, 0xFF000001u);
    }
    EXPECT_EQ(layers[count - 1].Color, item->FillColor);
  }
}

TEST_F(ItemFrame, TheShadowIsAnOuterBlurAroundTheFrame) {
  RefPtr<CSetupItem> item = Item(ContentView(), 120, 80);
  item->GetView()->SetX(100);
  item->GetView()->SetY(100);
  item->ShadowMargin = 12;
  item->GetView()->SetFrameShadow(TRUE);
  Pass();
  // Just outside the frame the shadow darkens the white page; inside it draws nothing, and it
  // fades towards the view's edge.
  const UINT32 nearEdge = ScreenPixel(100 + 10, 140), farEdge = ScreenPixel(100 + 1, 140);
  EXPECT_LT(nearEdge & 0xFF, 0xF0u);
  EXPECT_GT(farEdge & 0xFF, nearEdge & 0xFF);
  EXPECT_EQ(ScreenPixel(160, 140), 0xFFFFFFFFu);
}

struct RunCounter {
  int runs = 0;
  void Run() { ++runs; }
};

TEST_F(ItemFrame, AMemberListenerRunsOnceAPassForAMoveOnBothAxes) {
  CView *view = AddView(10, 10, 50, 50);
  RunCounter counter;
  ASSERT_TRUE(CMemberListener<RunCounter>::Attach(view, kObserveX | kObserveY, &counter, &RunCounter::Run));
  view->SetX(20);
  view->SetY(30);
  EXPECT_EQ(counter.runs, 0);  // deferred to the end of the pass
  Pass();
  EXPECT_EQ(counter.runs, 1);
  view->SetWidth(80);  // outside the mask
  Pass();
  EXPECT_EQ(counter.runs, 1);
}

TEST_F(ItemFrame, WithoutADragModePressAndReleaseReachTheParent) {
  RefPtr<RecordingWidget> parent = RecordingWidget::Make(ContentView());
  RefPtr<CSetupItem> first = Item(parent->GetView(), 40, 40);
  RefPtr<CSetupItem> second = Item(parent->GetView(), 40, 40);
  CView *view = first->GetView();
  view->OnPrimaryDown(5, 6, 0, view);
  view->OnPrimaryUp(7, 8, 0, view);
  EXPECT_EQ(parent->events, (std::vector<RecordingWidget::Event>{{'d', 5, 6}, {'u', 7, 8}}));

  // In move mode the press starts the drag and raises the item; only the release goes on.
  parent->events.clear();
  first->MoveMode = TRUE;
  view->OnPrimaryDown(5, 6, 0, view);
  EXPECT_EQ(parent->GetView()->GetLastChild(), view);
  EXPECT_TRUE(first->MoveTracker().IsDragging());
  view->OnPrimaryUp(7, 8, 0, view);
  EXPECT_EQ(parent->events, (std::vector<RecordingWidget::Event>{{'u', 7, 8}}));
}

TEST_F(ItemFrame, AnItemPassesOnlyFocusAndShowFocusedMessages) {
  RefPtr<RecordingWidget> container = RecordingWidget::Make(ContentView());
  RefPtr<CView> plain = CView::Make(container->GetView());  // no widget: skipped on the way up
  RefPtr<CSetupItem> item = Item(plain.Get(), 40, 40);
  for (UINT32 message : {kMessageChildChanged, kMessageChildFocused, kMessageNavigateDown, kMessageShowFocused,
                         kMessageChildHovered, kMessageChildUnfocused}) {
    item->GetView()->OnMessage(message);
  }
  EXPECT_EQ(container->messages,
            (std::vector<UINT32>{kMessageChildFocused, kMessageShowFocused, kMessageChildUnfocused}));
}

}  // namespace
