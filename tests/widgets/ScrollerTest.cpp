// The kinetic scroller: the scroll bar's geometry and drawing, drag and fling kept inside a
// 1-px overhang in virtual time, a press on the bar mapping the drag, the message filter, and
// a running fling outliving nothing.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetHarness.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/loop/GuiClock.h"
#include "widgets/KineticScroller.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

TEST(ScrollBar, GeometryKeepsTheBarInsideTheViewport) {
  struct Case {
    INT32 v, c, y;
    std::optional<std::pair<INT32, INT32>> bar;  // length, top
  };
  const Case cases[] = {
      {400, 1600, -600, {{100, 150}}},
      {400, 1600, 0, {{100, 0}}},
      {400, 1600, -1200, {{100, 300}}},  // at the end: top = v - length
      {400, 1600, -1500, {{100, 300}}},  // dragged past the end
      {400, 1600, 80, {{100, 0}}},       // dragged past the start
      {400, 401, -1, {{400, 0}}},
      {400, 400, 0, std::nullopt},
      {400, 300, 0, std::nullopt},
  };
  for (const Case &c : cases) {
    const std::optional<ScrollBarGeometry> bar = MeasureScrollBar(c.v, c.c, c.y);
    ASSERT_EQ(bar.has_value(), c.bar.has_value()) << c.c << " " << c.y;
    if (bar) {
      EXPECT_EQ(bar->Length, c.bar->first) << c.y;
      EXPECT_EQ(bar->Top, c.bar->second) << c.y;
    }
  }
}

class Scrolling : public WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    TscTicksPerSecond();
  }
  // A 300 x 400 viewport at (100, 100) over content of the given height.
  void Build(INT32 contentHeight) {
    holder_ = AddView(100, 100, 300, 400);
    scroller_ = CKineticScroller::Make(holder_, kScrollVertical);
    CView *viewport = scroller_->GetView();
    viewport->SetWidth(300);
    viewport->SetHeight(400);
    RefPtr<CView> content = CView::Make(viewport);
    content->SetWidth(300);
    content->SetHeight(contentHeight);
    content->SetBackgroundColor(0xFF203050);
    scroller_->AttachContent(content.Get());
    content_ = content.Get();
  }
  // Presses at (x, y), moves by (dx, dy) per 10 ms through the drag's listener entry.
  void Drag(INT32 x, INT32 y, INT32 dx, INT32 dy, int moves, std::vector<INT32> *ys = nullptr) {
    PlacePointer(x, y);
    scroller_->GetView()->OnPrimaryDown(0, 0, 0, scroller_->GetView());
    const CPointerDragTracker &drag = scroller_->Controller().Drag();
    ASSERT_GE(drag.ListenerIndex(), 0);
    for (int i = 0; i < moves; ++i) {
      Advance(10);
      x += dx, y += dy;
      PlacePointer(x, y);
      Manager()->PointerListeners[drag.ListenerIndex()]->OnPointerMoved(x, y, 0);
      if (ys != nullptr) ys->push_back(content_->GetY());
    }
  }
  void Release() { scroller_->GetView()->OnPrimaryUp(0, 0, 0, scroller_->GetView()); }

  CView *holder_ = nullptr;
  RefPtr<CKineticScroller> scroller_;
  CView *content_ = nullptr;
};

TEST_F(Scrolling, AOnePixelOverhangStaysBoundedUnderDragAndFling) {
  Build(401);
  std::vector<INT32> ys;
  Drag(200, 300, 0, -40, 8, &ys);  // fast, far: a fling follows the release
  Release();
  EXPECT_TRUE(scroller_->Controller().Fling().Record().Running);
  for (int frame = 0; frame < 200 && scroller_->Controller().Fling().Record().Running; ++frame) {
    Advance(16);
    Pass();
    ys.push_back(content_->GetY());
  }
  for (INT32 y : ys) {
    EXPECT_GE(y, -1);
    EXPECT_LE(y, 0);
  }
  EXPECT_EQ(content_->GetY(), -1);
  // And the other way: never past the start.
  ys.clear();
  Drag(200, 100, 0, 40, 8, &ys);
  Release();
  for (int frame = 0; frame < 200 && scroller_->Controller().Fling().Record().Running; ++frame) {
    Advance(16);
    Pass();
    ys.push_back(content_->GetY());
  }
  for (INT32 y : ys) EXPECT_LE(y, 0);
  EXPECT_EQ(content_->GetY(), 0);
}

TEST_F(Scrolling, APressOnTheBarMapsTheDragOverTheWholeContent) {
  Build(1600);
  Pass();
  // The bar: 100 px long at the top, x 290..292 of the viewport, drawn opaque white.
  EXPECT_EQ(ScreenPixel(100 + 291, 100 + 50), 0xFFFFFFFFu);
  EXPECT_NE(ScreenPixel(100 + 288, 100 + 50), 0xFFFFFFFFu);
  EXPECT_NE(ScreenPixel(100 + 291, 100 + 150), 0xFFFFFFFFu);
  // Down 57 px on the bar moves the content by 1600 x 57 / 456 = 200 px.
  Drag(100 + 291, 100 + 50, 0, 19, 3);
  EXPECT_EQ(content_->GetY(), -200);
  Release();
  // The same travel off the bar follows the pointer.
  Drag(100 + 150, 100 + 50, 0, 19, 3);
  EXPECT_EQ(content_->GetY(), -200 + 57);
  Release();
  Pass();  // the bar moves as the pass ends, and shows in the next
  Pass();
  // The bar followed the content: its top is now at 400 x 143 / 1600 = 35.
  EXPECT_EQ(ScreenPixel(100 + 291, 100 + 36), 0xFFFFFFFFu);
  EXPECT_NE(ScreenPixel(100 + 291, 100 + 34), 0xFFFFFFFFu);
}

TEST_F(Scrolling, ContentThatFitsHasNoBarAndDoesNotMove) {
  Build(300);
  Pass();
  EXPECT_NE(ScreenPixel(100 + 291, 100 + 50), 0xFFFFFFFFu);
  Drag(100 + 291, 100 + 50, 0, 19, 3);
  EXPECT_EQ(content_->GetY(), 0);
  Release();
  Drag(200, 300, 0, -30, 6);
  EXPECT_EQ(content_->GetY(), 0);
  Release();
}

TEST_F(Scrolling, HoverMessagesStayInTheScroller) {
  RefPtr<RecordingItem> list = RecordingItem::Make(ContentView());
  scroller_ = CKineticScroller::Make(list->GetView(), kScrollVertical);
  for (UINT32 message : {kMessageChildHovered, kMessageNavigateDown, kMessageChildUnhovered, kMessageChildFocused,
                         kMessageShowFocused, 65545u, kMessageIgnored, kMessageChildChanged}) {
    scroller_->GetView()->OnMessage(message);
  }
  EXPECT_EQ(list->messages, (std::vector<UINT32>{kMessageNavigateDown, kMessageChildFocused, kMessageShowFocused,
                                                 kMessageChildChanged}));
  EXPECT_FALSE(scroller_->OnKey(4));
}

TEST_F(Scrolling, AScrollerGoneMidFlingLeavesNoAnimationBehind) {
  Build(2000);
  Drag(200, 450, 0, -40, 8);
  Release();
  ASSERT_TRUE(scroller_->Controller().Fling().Record().Running);
  scroller_.Reset();
  ContentView()->RemoveChild(holder_);  // the viewport, its content and the scroller go
  for (int frame = 0; frame < 20; ++frame) {
    Advance(16);
    Pass();
  }
  EXPECT_FALSE(GetAnimationRegistry()->Running);
}

}  // namespace
