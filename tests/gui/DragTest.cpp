// Dragging, flinging and resizing views through the controllers' pointer-listener entries, in
// virtual time: the drag's clamps and modes, the release velocity, the fling's length and
// stop with snapping and limits, and what reaches the screen while a view is flung.
#include <gtest/gtest.h>

#include <vector>

#include "GuiHarness.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/anim/DragController.h"
#include "toolkit/anim/ResizeController.h"
#include "toolkit/loop/GuiClock.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr UINT32 kRed = 0xFFFF0000;
constexpr UINT32 kNavy = 0xFF101830;
constexpr INT32 kPressX = 400;
constexpr INT32 kPressY = 300;

class Dragging : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    TscTicksPerSecond();
  }
  // Moves the pointer by (dx, dy) every 10 ms, through the listener entry the drag took.
  void MovePointer(const CPointerDragTracker &drag, INT32 dx, INT32 dy, int moves) {
    ASSERT_GE(drag.ListenerIndex(), 0);
    INT32 x = kPressX, y = kPressY;
    for (int i = 0; i < moves; ++i) {
      Advance(10);
      x += dx;
      y += dy;
      PlacePointer(x, y);
      Manager()->PointerListeners[drag.ListenerIndex()]->OnPointerMoved(x, y, 0);
    }
  }
  // Runs frames until the fling stands still (bounded).
  void RunFling(CDragController &controller) {
    for (int frame = 0; frame < 500 && controller.Fling().Record().Running; ++frame) {
      Advance(16);
      Pass();
    }
    EXPECT_FALSE(controller.Fling().Record().Running);
  }
};

TEST_F(Dragging, AReleaseWithSpeedFlingsToWhereTheDecelerationStopsIt) {
  struct Case {
    const char *name;
    INT32 startX;
    INT32 step;  // px per 10 ms
    int moves;
    INT32 snap;
    AxisRange limits;
    bool flings;
    INT32 restX;
    UINT32 durationMs;
  };
  const Case cases[] = {
      {"700 px/s: 0.5 s over 175 px", 0, 7, 6, 0, {}, true, 42 + 175, 500},
      {"2100 px/s: 1.5 s over 1575 px", 0, 21, 6, 0, {}, true, 126 + 1575, 1500},
      {"snap 40 turns 197 into 200", -20, 7, 6, 40, {}, true, 200, 500},
      {"leftward to 83 snaps to 80", 300, -7, 6, 40, {}, true, 80, 500},
      {"within 10 px: no fling", 0, 1, 6, 0, {}, false, 6, 0},
      {"four samples: no fling", 0, 7, 4, 0, {}, false, 28, 0},
      {"limits clamp the stop", 0, 7, 6, 0, {std::nullopt, 100}, true, 100, 500},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CView *view = AddView(c.startX, 100, 50, 50, kRed);
    CDragController controller(kDragHorizontal);
    controller.SetTarget(view);
    controller.SetSnapSteps(c.snap, 0);
    controller.SetFlingLimitsX(c.limits);
    PlacePointer(kPressX, kPressY);
    controller.Begin();
    MovePointer(controller.Drag(), c.step, 0, c.moves);
    EXPECT_EQ(view->GetX(), c.startX + c.step * c.moves);
    controller.End();
    EXPECT_EQ(controller.Drag().ListenerIndex(), -1);
    EXPECT_EQ(controller.Fling().Record().Running, c.flings);
    if (c.flings) {
      EXPECT_DOUBLE_EQ(controller.Drag().VelocityX(), c.step * 100.0);
      EXPECT_EQ(controller.Fling().Record().DurationMs, c.durationMs);
      RunFling(controller);
    } else {
      EXPECT_EQ(controller.Drag().VelocityX(), 0.0);
      Advance(100);
      Pass();
    }
    EXPECT_EQ(view->GetX(), c.restX);
    EXPECT_EQ(view->GetY(), 100);
    ContentView()->RemoveChild(view);
  }
}

TEST_F(Dragging, AFlungViewComesToRestOnTheScreenAndOnlyItsAreasAreBlitted) {
  AddView(0, 0, 1024, 768, kNavy);
  CView *view = AddView(100, 200, 60, 40, kRed);
  CDragController controller(kDragBoth);
  controller.SetTarget(view);
  Pass();
  ClearBlts();
  PlacePointer(kPressX, kPressY);
  controller.Begin();
  MovePointer(controller.Drag(), 7, 0, 6);
  controller.End();
  RunFling(controller);
  EXPECT_EQ(controller.FlingStopX(), 142 + 175);
  EXPECT_EQ(view->GetX(), 317);
  Advance(16);
  Pass();
  EXPECT_EQ(Pixel(317, 200), kRed);
  EXPECT_EQ(Pixel(316, 200), kNavy);
  EXPECT_EQ(Pixel(140, 210), kNavy);  // where it was: no trail
  EXPECT_EQ(Pixel(376, 239), kRed);
  EXPECT_EQ(Pixel(377, 240), kNavy);
  // Every blit lies in the band the view moved along; none is the whole screen.
  ASSERT_GT(BltCount(), 0u);
  for (const GuiHarness::BltCall &blt : Blts()) {
    EXPECT_EQ(blt.destinationY, 200u);
    EXPECT_EQ(blt.height, 40u);
    EXPECT_LE(blt.width, 60u + 2 * 50u);
  }
}

TEST_F(Dragging, TheDragKeepsItsModeItsLimitsAndItsListenerEntry) {
  CView *parent = AddView(50, 60, 500, 500);
  RefPtr<CView> target = CView::Make(parent);
  target->SetWidth(40);
  target->SetHeight(912);
  CPointerDragTracker drag(kDragBoth);
  drag.SetTarget(target.Get());
  drag.SetLimitsX({-5, 30});
  drag.SetLimitsY({0, std::nullopt});
  PlacePointer(kPressX, kPressY);
  drag.Begin();
  MovePointer(drag, 10, 10, 2);  // (20, 20) from the press
  EXPECT_EQ(target->GetX(), 20);
  EXPECT_EQ(target->GetY(), 20);
  MovePointer(drag, 20, -30, 2);  // (40, -60): x up to its limit 30, y down to 0
  EXPECT_EQ(target->GetX(), 30);
  EXPECT_EQ(target->GetY(), 0);
  drag.End();

  // Scroll-mapped: the target runs against the pointer, 912 / 456 = 2 px per px.
  target->SetY(100);
  drag.SetScrollMapped(TRUE);
  drag.SetMode(kDragVertical);
  PlacePointer(kPressX, kPressY);
  drag.Begin();
  MovePointer(drag, 0, 10, 1);
  EXPECT_EQ(target->GetY(), 80);
  drag.End();

  // A full listener table: the drag gets no entry and its end clears none.
  std::vector<CPointerDragTracker> others(kPointerListenerCount);
  for (CPointerDragTracker &other : others) AddPointerListener(Manager(), &other);
  drag.Begin();
  EXPECT_EQ(drag.ListenerIndex(), -1);
  drag.End();
  for (UINTN i = 0; i < kPointerListenerCount; ++i) EXPECT_EQ(Manager()->PointerListeners[i], &others[i]);
  for (CPointerListener *&entry : Manager()->PointerListeners) entry = nullptr;

  // Resizing follows the pointer's travel inside the size limits.
  CResizeController resize(kDragBoth);
  resize.SetTarget(target.Get());
  resize.SetWidthLimits({10, 60});
  PlacePointer(kPressX, kPressY);
  resize.Begin();
  ASSERT_GE(resize.ListenerIndex(), 0);
  Manager()->PointerListeners[resize.ListenerIndex()]->OnPointerMoved(kPressX + 50, kPressY - 12, 0);
  EXPECT_EQ(target->GetWidth(), 60);
  EXPECT_EQ(target->GetHeight(), 900);
  const INT32 entry = resize.ListenerIndex();
  resize.End();
  EXPECT_EQ(Manager()->PointerListeners[entry], nullptr);
  EXPECT_FALSE(resize.IsActive());
}

}  // namespace
