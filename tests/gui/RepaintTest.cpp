// Repaint and screen output on the harness's screen: the dirty rectangles and their merging,
// what reaches Graphics Output after a change, saving and restoring the screen, and the
// invalidation list's deferred updates.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GuiHarness.h"
#include "toolkit/anim/ViewListener.h"
#include "toolkit/repaint/GopScreen.h"
#include "toolkit/repaint/Invalidation.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr UINT32 kRed = 0xFFFF0000;
constexpr UINT32 kGreen = 0xFF00FF00;
constexpr UINT32 kBlue = 0xFF0000FF;

struct Box {
  INT32 x, y, w, h;
  INT32 rotation = 0;
};

class Repainting : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
  }
  CView *AddView(const Box &box, UINT32 colour = 0) {
    CView *view = GuiHarness::AddView(box.x, box.y, box.w, box.h, colour);
    if (box.rotation != 0) {
      view->SetPivotX(box.w / 2);
      view->SetPivotY(box.h / 2);
      view->SetRotation(box.rotation);
    }
    return view;
  }
  // Renders and composites what is pending, then forgets the blits.
  void Settle() {
    Pass();
    ClearBlts();
  }
  std::vector<gfx::Rect> Dirty() {
    const DirtyRectList &list = Repaint()->Dirty;
    return {list.Rects, list.Rects + list.Count};
  }
};

gfx::Rect R(float l, float t, float r, float b) { return {l, t, r, b}; }

TEST_F(Repainting, DirtyRectanglesMergeAsTheyCome) {
  struct Case {
    const char *name;
    std::vector<Box> views;  // each invalidated once, in order
    std::vector<int> order;  // the views' invalidation order (indexes), empty: 0, 1, 2 ...
    std::vector<gfx::Rect> expected;
  };
  const std::vector<Case> cases = {
      {"one view twice", {{10, 10, 50, 50}}, {0, 0}, {R(10, 10, 60, 60)}},
      {"a shared edge keeps two", {{0, 0, 100, 100}, {100, 0, 100, 100}}, {}, {R(0, 0, 100, 100), R(100, 0, 200, 100)}},
      {"C grows A short of B", {{0, 0, 100, 100}, {300, 0, 100, 100}, {50, 0, 200, 100}}, {},
       {R(0, 0, 250, 100), R(300, 0, 400, 100)}},
      {"C grows A into B, B folded", {{0, 0, 100, 100}, {300, 0, 100, 100}, {50, 0, 260, 100}}, {},
       {R(0, 0, 400, 100), R(0, 0, 0, 0)}},
      {"45 degrees: truncated, widened rotated bounds joined", {{100, 100, 100, 100, 45}}, {}, {R(78, 78, 221, 221)}},
      {"off the screen", {{-500, -500, 100, 100}, {2000, 10, 10, 10}}, {}, {}},
      {"clipped to the screen", {{1000, 700, 100, 100}}, {}, {R(1000, 700, 1024, 768)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CView *> views;
    for (const Box &box : c.views) views.push_back(AddView(box));
    Settle();
    ASSERT_TRUE(Dirty().empty());
    ASSERT_FALSE(Manager()->CompositeRequest);
    std::vector<int> order = c.order;
    if (order.empty()) {
      for (size_t i = 0; i < views.size(); ++i) order.push_back((int)i);
    }
    for (int i : order) InvalidateViewRect(views[i]);
    EXPECT_EQ(Dirty(), c.expected);
    EXPECT_EQ(Manager()->CompositeRequest, !c.expected.empty());
    // One composite serves the request; an emptied entry is not blitted.
    Pass();
    size_t nonEmpty = 0;
    for (const gfx::Rect &r : c.expected) nonEmpty += r.IsEmpty() ? 0 : 1;
    EXPECT_EQ(BltCount(), nonEmpty);
    EXPECT_TRUE(Dirty().empty());
    EXPECT_FALSE(Manager()->CompositeRequest);
    for (CView *v : views) ContentView()->RemoveChild(v);
    Settle();
  }
}

TEST_F(Repainting, TheFortyFirstSeparateRectangleCollapsesTheListToTheScreen) {
  std::vector<CView *> views;
  for (int i = 0; i < 42; ++i) views.push_back(AddView({(i % 20) * 40, (i / 20) * 40, 10, 10}));
  Settle();
  for (int i = 0; i < 40; ++i) InvalidateViewRect(views[i]);
  EXPECT_EQ(Dirty().size(), 40u);
  InvalidateViewRect(views[40]);
  EXPECT_EQ(Dirty(), std::vector<gfx::Rect>{R(0, 0, 1024, 768)});
  InvalidateViewRect(views[41]);
  EXPECT_EQ(Dirty(), std::vector<gfx::Rect>{R(0, 0, 1024, 768)});
  Pass();
  ASSERT_EQ(BltCount(), 1u);
  EXPECT_EQ(Blts()[0].width, 1024u);
  EXPECT_EQ(Blts()[0].height, 768u);
}

TEST_F(Repainting, OnlyTheChangedRectanglesReachGraphicsOutput) {
  AddView({0, 0, 1024, 768}, kBlue);  // a backdrop
  CView *box = AddView({100, 200, 50, 40}, kRed);
  Pass();
  EXPECT_EQ(Pixel(120, 220), kRed);
  EXPECT_EQ(Pixel(10, 10), kBlue);
  EXPECT_EQ(Pixel(120, 220), ScreenPixel(120, 220));
  ClearBlts();

  box->SetBackgroundColor(kGreen);
  Pass();
  ASSERT_EQ(BltCount(), 1u);
  const GuiHarness::BltCall &blt = Blts()[0];
  EXPECT_EQ(blt.operation, EfiBltBufferToVideo);
  EXPECT_EQ((std::vector<UINTN>{blt.sourceX, blt.sourceY, blt.destinationX, blt.destinationY, blt.width, blt.height}),
            (std::vector<UINTN>{100, 200, 100, 200, 50, 40}));
  EXPECT_EQ(blt.delta, 1024u * 4);
  EXPECT_EQ(Pixel(120, 220), kGreen);
  EXPECT_EQ(Pixel(99, 220), kBlue);

  // Nothing changed: nothing is composited or blitted.
  ClearBlts();
  Pass();
  EXPECT_EQ(BltCount(), 0u);
}

TEST_F(Repainting, AMovedOrRotatedViewLeavesNoTrail) {
  // No backdrop: what the view left must go from the screen all the same.
  CView *box = AddView({100, 100, 100, 100, 45}, kRed);
  Pass();
  EXPECT_EQ(Pixel(150, 85), kRed);   // the rotated corner, above the unrotated bounds
  EXPECT_EQ(Pixel(105, 105), 0u);    // a corner of the bounds the rotation left
  ClearBlts();
  box->SetX(500);
  Pass();
  EXPECT_EQ(Pixel(150, 85), 0u);
  EXPECT_EQ(Pixel(150, 150), 0u);
  EXPECT_EQ(Pixel(550, 85), kRed);
  // The old and the new area (each with its rotated bounds), nothing else.
  ASSERT_EQ(BltCount(), 2u);
  EXPECT_EQ(Blts()[0].destinationX, 78u);
  EXPECT_EQ(Blts()[0].width, 143u);
  EXPECT_EQ(Blts()[1].destinationX, 478u);
}

TEST_F(Repainting, SavingAndRestoringTheScreen) {
  AddView({0, 0, 1024, 768}, kBlue);
  CView *box = AddView({10, 10, 20, 20}, kRed);
  Pass();
  SaveScreen(GetGopScreen());
  box->SetBackgroundColor(kGreen);
  Pass();
  ASSERT_EQ(Pixel(15, 15), kGreen);
  RestoreScreen(GetGopScreen());
  EXPECT_EQ(Pixel(15, 15), kRed);
  EXPECT_EQ(Pixel(500, 500), kBlue);
  // The saved screen stays for another restore.
  box->SetBackgroundColor(kGreen + 1);
  Pass();
  RestoreScreen(GetGopScreen());
  EXPECT_EQ(Pixel(15, 15), kRed);
}

// A view that, while it is composited, invalidates another view's area once.
class InvalidatingView : public CView {
 public:
  void Composite(gfx::Canvas &canvas, UINTN count, const gfx::Rect *rects, const gfx::Rect &clip, INT32 dx,
                 INT32 dy) override {
    CView::Composite(canvas, count, rects, clip, dx, dy);
    if (other != nullptr) InvalidateViewRect(std::exchange(other, nullptr));
  }
  CView *other = nullptr;
};

TEST_F(Repainting, AnAreaInvalidatedWhileCompositingIsBlittedInTheNextPass) {
  CView *target = AddView({300, 300, 30, 30}, kRed);
  auto *view = new InvalidatingView();
  ContentView()->AddChild(view);
  view->Release();
  view->SetWidth(10);
  view->SetHeight(10);
  Settle();
  view->other = target;
  InvalidateViewRect(view);
  Pass();
  ASSERT_EQ(BltCount(), 1u);
  EXPECT_EQ(Dirty(), std::vector<gfx::Rect>{R(300, 300, 330, 330)});
  EXPECT_TRUE(Manager()->CompositeRequest);
  Pass();
  ASSERT_EQ(BltCount(), 2u);
  EXPECT_EQ(Blts()[1].destinationX, 300u);
}

// The board's larger mode: the screen bitmap, the collapse and the blits take its size.
class RepaintingLarge : public Repainting {
 protected:
  host::DisplayOptions Display() override {
    host::DisplayOptions options;
    options.initialMode = 2;  // 1280 x 1024
    return options;
  }
};

TEST_F(RepaintingLarge, TheScreenIsTheModesSize) {
  ASSERT_EQ(Repaint()->ScreenBitmap.Width(), 1280);
  ASSERT_EQ(Repaint()->ScreenBitmap.Height(), 1024);
  std::vector<CView *> views;
  for (int i = 0; i < 41; ++i) views.push_back(AddView({(i % 20) * 60, (i / 20) * 60, 20, 20}));
  AddView({1270, 1014, 10, 10}, kGreen);
  Settle();
  EXPECT_EQ(Pixel(1279, 1023), kGreen);
  for (CView *v : views) InvalidateViewRect(v);
  EXPECT_EQ(Dirty(), std::vector<gfx::Rect>{R(0, 0, 1280, 1024)});
  Pass();
  ASSERT_EQ(BltCount(), 1u);
  EXPECT_EQ(Blts()[0].width, 1280u);
  EXPECT_EQ(Blts()[0].height, 1024u);
  EXPECT_EQ(Blts()[0].delta, 1280u * 4);
  EXPECT_EQ(Pixel(1279, 1023), kGreen);
}

// A deferred update that counts its runs and can act during them.
class CountingListener : public CViewListener {
 public:
  static CountingListener *Make() { return new CountingListener(); }
  void Update() override {
    ++runs;
    if (then) then();
  }
  int runs = 0;
  std::function<void()> then;
};

TEST_F(Repainting, DeferredUpdatesRunOnceAtTheEndOfThePass) {
  CountingListener *a = CountingListener::Make();
  CountingListener *b = CountingListener::Make();
  CView *view = AddView({0, 0, 10, 10});
  view->AddObserver(a, kObserveX | kObserveY);
  a->Release();  // the view holds it now

  // Nothing asked: nothing runs.
  Pass();
  EXPECT_EQ(a->runs, 0);
  // Three notifications: one update.
  view->SetX(5);
  view->SetY(5);
  view->SetX(6);
  EXPECT_EQ(a->runs, 0);
  Pass();
  EXPECT_EQ(a->runs, 1);
  // One posted during another's update runs in the same flush, though the walk has passed it
  // (b, made later, sits before a at the head of the list).
  a->then = [&] { b->RequestUpdate(); };
  b->then = [&] { a->then = nullptr; };
  view->SetX(7);
  Pass();
  EXPECT_EQ(a->runs, 2);
  EXPECT_EQ(b->runs, 1);
  // A member that releases itself during its update leaves the walk going on to the next.
  b->then = [&] { b->Release(); };
  b->RequestUpdate();
  a->RequestUpdate();
  Pass();
  EXPECT_EQ(a->runs, 3);
  view->RemoveObserver(a);
}

}  // namespace

// A child that composites over all of its parent's dirty area hides the parent's pixels there
// only while it is opaque, unrotated and at full alpha; otherwise the parent shows through.
TEST_F(Repainting, AParentShowsThroughAChildThatDoesNotCoverIt) {
  struct Case {
    const char *name;
    UINT32 background;
    UINT8 alpha;
    INT32 rotation;
  };
  const Case cases[] = {
      {"opaque", kRed, 255, 0},
      {"faded", kRed, 128, 0},
      {"rotated", kRed, 255, 45},
      {"translucent background", 0x80FF0000, 255, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CView *panel = AddView({0, 0, 400, 300}, kBlue);
    RefPtr<CView> card = CView::Make(panel);
    card->SetX(50);
    card->SetY(50);
    card->SetWidth(200);
    card->SetHeight(100);
    card->SetBackgroundColor(kGreen);
    Settle();
    ASSERT_EQ(Pixel(150, 100), kGreen);
    card->SetBackgroundColor(c.background);
    card->SetAlpha(c.alpha);
    card->SetPivotX(100);
    card->SetPivotY(50);
    card->SetRotation(c.rotation);
    Settle();
    const UINT32 centre = Pixel(150, 100), corner = Pixel(51, 51);
    if (c.rotation != 0) {
      EXPECT_EQ(corner, kBlue);  // the turned card leaves its bounds' corners to the panel
      EXPECT_EQ(centre, kRed);
    } else if (c.alpha == 255 && c.background == kRed) {
      EXPECT_EQ(centre, kRed);
      EXPECT_EQ(corner, kRed);
      EXPECT_EQ(Pixel(49, 100), kBlue);
    } else {
      // Half red over blue: about 0x80 of each, no green.
      for (UINT32 pixel : {centre, corner}) {
        EXPECT_NEAR((int)((pixel >> 16) & 0xFF), 0x80, 2);
        EXPECT_NEAR((int)(pixel & 0xFF), 0x7F, 2);
        EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
      }
    }
    ContentView()->RemoveChild(panel);
    Settle();
  }
}

// The parent's change redraws the parent all around its opaque children and leaves them whole.
TEST_F(Repainting, AParentRedrawsAroundItsOpaqueChildren) {
  CView *panel = AddView({0, 0, 400, 300}, kBlue);
  for (INT32 y : {50, 150}) {
    RefPtr<CView> card = CView::Make(panel);
    card->SetX(50);
    card->SetY(y);
    card->SetWidth(200);
    card->SetHeight(60);
    card->SetBackgroundColor(kRed);
  }
  Settle();
  panel->SetBackgroundColor(kGreen);
  Settle();
  struct Probe {
    UINT32 x, y, colour;
  };
  const Probe probes[] = {{10, 10, kGreen},   {49, 80, kGreen},  {250, 80, kGreen}, {150, 130, kGreen},
                          {150, 250, kGreen}, {390, 290, kGreen}, {50, 50, kRed},   {249, 109, kRed},
                          {150, 180, kRed},   {400, 100, 0u}};
  for (const Probe &p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}
