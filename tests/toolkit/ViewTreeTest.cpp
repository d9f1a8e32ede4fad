// The render tree on a real raster: a tree with images, alpha, rotation and clipping is
// rendered into the views' surfaces and composited onto a 1024 x 768 bitmap; probe pixels and
// hit tests check where everything went.
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitWorld.h"
#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"
#include "gfx/Filters.h"
#include "gfx/Gradient.h"
#include "gfx/Paint.h"
#include "gfx/Path.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr UINT32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
                 kWhite = 0xFFFFFFFF;

// A widget that counts how often it drew and draws what the test gives it.
class CountingWidget : public CWidget {
 public:
  static RefPtr<CountingWidget> Make(CView *parent, void (*paint)(gfx::Canvas &) = nullptr) {
    auto *w = new CountingWidget();
    w->paint_ = paint;
    w->CreateView(parent);
    return RefPtr<CountingWidget>::Adopt(w);
  }
  void Draw(gfx::Canvas &canvas) override {
    ++draws;
    if (paint_ != nullptr) paint_(canvas);
  }
  int draws = 0;

 private:
  void (*paint_)(gfx::Canvas &) = nullptr;
};

// Drawing that depends on where its view starts and ends: an antialiased round border, a
// radial fade and a blurred bar that runs past the view's left and right edges.
void PaintArt(gfx::Canvas &canvas) {
  gfx::Paint border;
  border.SetAntiAlias(true);
  border.SetColor(0xFF3A5A8A);
  border.SetStyle(gfx::PaintStyle::Stroke);
  border.SetStrokeWidth(1.5f);
  canvas.DrawRoundRect({3.5f, 2.5f, 190.5f, 55.5f}, 7, 7, border);
  gfx::Paint fade;
  fade.SetShader(gfx::Gradient::MakeRadial({150, 30}, 25, {{0, 0xFFFFFFFF}, {1, 0x001CECFE}}));
  canvas.DrawCircle(150, 30, 25, fade);
  gfx::Paint blurred;
  blurred.SetColor(0xC0FF8000);
  blurred.SetMaskFilter(gfx::BlurMaskFilter{gfx::BlurStyle::Normal, 5});
  canvas.DrawRect({-20, 20, 230, 34}, blurred);
}

// A thick stroke with a sharp mitred corner: the corner's tip reaches far past the path's
// bounds.
void PaintSpike(gfx::Canvas &canvas) {
  gfx::Paint stroke;
  stroke.SetColor(0xFFFFFFFF);
  stroke.SetStyle(gfx::PaintStyle::Stroke);
  stroke.SetStrokeWidth(8);
  const gfx::Point spike[] = {{10, 80}, {150, 40}, {10, 0}};
  gfx::Path path;
  path.AddPolyline(spike, 3, false);
  canvas.DrawPath(path, stroke);
}

class ViewTree : public ToolkitWorld {
 protected:
  void SetUp() override {
    ToolkitWorld::SetUp();
    root = GetRootWidget();
    ASSERT_NE(root, nullptr);
    root->SetScreenSize(1024, 768);
    screen = root->GetScreenView();
    screen->SetWidth(1024);
    screen->SetHeight(768);
    ASSERT_TRUE(frame.Allocate(1024, 768));
    ASSERT_TRUE(canvas.SetTarget(frame));
  }

  CView *Box(CView *parent, INT32 x, INT32 y, INT32 w, INT32 h, UINT32 background = 0) {
    CView *view = CView::Make(parent).Get();
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(w);
    view->SetHeight(h);
    if (background != 0) view->SetBackgroundColor(background);
    return view;
  }

  // A widget drawing with paint over the 240 x 80 box at (100, 100), rendered and composited.
  RefPtr<CountingWidget> ShowOverBox(void (*paint)(gfx::Canvas &)) {
    RefPtr<CountingWidget> widget = CountingWidget::Make(screen, paint);
    CView *view = widget->GetView();
    view->SetX(100);
    view->SetY(100);
    view->SetWidth(240);
    view->SetHeight(80);
    view->SetHasContent(TRUE);
    view->InvalidateContent();
    Draw();
    return widget;
  }

  // One render pass, then the whole screen composited.
  void Draw() {
    canvas.Clear(0xFF000000);
    screen->Render();
    const gfx::Rect all = gfx::Rect::FromXYWH(0, 0, 1024, 768);
    screen->Composite(canvas, 1, &all, all, 0, 0);
  }
  UINT32 At(int x, int y) const { return frame.ColorAt(x, y); }

  CRootWidget *root = nullptr;
  CView *screen = nullptr;
  gfx::Bitmap frame;
  gfx::Canvas canvas;
};

TEST_F(ViewTree, ProbePixelsAndHitsOfATreeWithImagesAlphaRotationAndClipping) {
  // A clipping parent with a child half outside it.
  CView *clipper = Box(screen, 100, 100, 200, 100, kBlue);
  clipper->SetClip(TRUE);
  CView *overhang = Box(clipper, -50, 10, 100, 30, kRed);
  // Two overlapping siblings.
  CView *under = Box(screen, 400, 100, 100, 100, kGreen);
  CView *over = Box(screen, 450, 150, 100, 100, kYellow);
  // Alpha 128 in alpha 128.
  CView *faded = Box(screen, 600, 100, 100, 100);
  faded->SetAlpha(128);
  CView *fadedChild = Box(faded, 0, 0, 100, 100, kWhite);
  fadedChild->SetAlpha(128);
  // A 100 x 20 bar turned a quarter about its centre.
  CView *bar = Box(screen, 700, 400, 100, 20, kGreen);
  bar->SetPivotX(50);
  bar->SetPivotY(10);
  bar->SetRotation(90);
  // An image of four quadrants shown in a 40 x 40 view.
  CView *picture = Box(screen, 100, 400, 40, 40);
  std::vector<UINT32> pixels(40 * 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = y < 20 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kWhite);
  const UINT8 key[16] = {1, 2, 3};
  picture->SetImageFromPixels(pixels.data(), pixels.size() * 4, key);
  picture->SetShowImage(TRUE);
  ASSERT_EQ(picture->GetImageWidth(), 40);
  // Nothing to draw: never a surface.
  CView *empty = Box(screen, 800, 600, 50, 50);

  Draw();
  struct Probe {
    const char *what;
    int x, y;
    UINT32 colour;
  };
  const Probe probes[] = {
      {"overhang inside the clipper", 120, 115, kRed},
      {"overhang outside the clipper", 70, 115, 0xFF000000},
      {"clipper beside the overhang", 200, 150, kBlue},
      {"later sibling over the earlier", 475, 175, kYellow},
      {"earlier sibling alone", 420, 120, kGreen},
      {"turned bar, above its old place", 750, 370, kGreen},
      {"turned bar's old place", 710, 410, 0xFF000000},
      {"image top left", 105, 405, kRed},
      {"image top right", 135, 405, kGreen},
      {"image bottom left", 105, 435, kBlue},
      {"image bottom right", 135, 435, kWhite},
  };
  for (const Probe &p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(At(p.x, p.y), p.colour);
  }
  // 128 x 128 / 255 = 64 of white over black.
  EXPECT_EQ(fadedChild->GetEffectiveAlpha(), 64u);
  EXPECT_NEAR((int)gfx::ColorR(At(650, 150)), 64, 1);
  // Nothing to draw: no surface; opaque and unturned: drawn in place without one; faded,
  // turned or clear: a surface of its own.
  EXPECT_EQ(empty->GetSurface(), nullptr);
  EXPECT_EQ(under->GetSurface(), nullptr);
  EXPECT_NE(fadedChild->GetSurface(), nullptr);
  EXPECT_NE(bar->GetSurface(), nullptr);
  EXPECT_NE(picture->GetSurface(), nullptr);

  struct Hit {
    const char *what;
    int x, y;
    CView *view;
  };
  const Hit hits[] = {
      {"overhang inside", 120, 115, overhang}, {"overhang outside", 70, 115, screen},
      {"overlap", 475, 175, over},             {"earlier alone", 420, 120, under},
      {"clipper", 250, 150, clipper},          {"off every view", 5, 5, screen},
  };
  for (const Hit &h : hits) {
    SCOPED_TRACE(h.what);
    EXPECT_EQ(screen->HitTest(h.x, h.y, FALSE), h.view);
  }
  EXPECT_EQ(screen->HitTest(2000, 5, FALSE), nullptr);
  // Targets only: a descendant counts only when it is a pointer target.
  EXPECT_EQ(screen->HitTest(475, 175, TRUE), screen);
  over->SetPointerTarget(TRUE);
  EXPECT_EQ(screen->HitTest(475, 175, TRUE), over);
}

TEST_F(ViewTree, MovingAParentRendersNoDescendantAgain) {
  // A translucent leaf composites from its own surface (an opaque one would draw in place).
  constexpr UINT32 kHalfRed = 0x80FF0000, kHalfRedOnBlack = 0xFF800000;
  CView *parent = Box(screen, 10, 10, 200, 200);
  RefPtr<CountingWidget> leaf = CountingWidget::Make(parent);
  CView *leafView = leaf->GetView();
  leafView->SetX(20);
  leafView->SetY(30);
  leafView->SetWidth(40);
  leafView->SetHeight(40);
  leafView->SetBackgroundColor(kHalfRed);
  Draw();
  EXPECT_EQ(leaf->draws, 1);
  EXPECT_EQ(At(35, 45), kHalfRedOnBlack);

  parent->SetX(500);
  parent->SetY(300);
  EXPECT_EQ(leafView->GetAbsoluteX(), 520);
  EXPECT_EQ(leafView->GetAbsoluteY(), 330);
  Draw();
  EXPECT_EQ(leaf->draws, 1);
  EXPECT_EQ(At(525, 335), kHalfRedOnBlack);
  EXPECT_EQ(At(35, 45), 0xFF000000);

  // Off the screen the surface goes; back on, the view renders again.
  parent->SetX(-1000);
  Draw();
  EXPECT_EQ(leafView->GetSurface(), nullptr);
  parent->SetX(0);
  Draw();
  EXPECT_EQ(leaf->draws, 2);
}

TEST_F(ViewTree, AnOpaqueViewDrawsInPlaceWithTheSurfacesPixels) {
  constexpr INT32 kX = 37, kY = 53, kW = 200, kH = 60;
  constexpr UINT32 kPanel = 0xFF13224A;
  CView *parent = Box(screen, kX - 7, kY - 3, 400, 200);
  RefPtr<CountingWidget> art = CountingWidget::Make(parent, PaintArt);
  CView *view = art->GetView();
  view->SetX(7);
  view->SetY(3);
  view->SetWidth(kW);
  view->SetHeight(kH);
  view->SetBackgroundColor(kPanel);
  // What a surface of the view's own size holds: the background, then the drawing.
  gfx::Bitmap expected;
  ASSERT_TRUE(expected.Allocate(kW, kH));
  gfx::Canvas reference(expected);
  reference.Clear(kPanel);
  PaintArt(reference);
  auto expectSame = [&](const gfx::Rect &area) {
    for (int y = (int)area.top; y < (int)area.bottom; ++y)
      for (int x = (int)area.left; x < (int)area.right; ++x) {
        if (At(kX + x, kY + y) != expected.ColorAt(x, y)) FAIL() << "differs at " << x << "," << y;
      }
  };

  Draw();
  EXPECT_EQ(view->GetSurface(), nullptr);
  expectSame({0, 0, kW, kH});
  // A dirty rectangle across the blurred bar: the blur inside it still sees the whole view.
  canvas.Clear(0xFF000000);
  const gfx::Rect part = gfx::Rect::FromXYWH(kX + 120, kY + 10, 60, 30);
  const gfx::Rect all = gfx::Rect::FromXYWH(0, 0, 1024, 768);
  screen->Composite(canvas, 1, &part, all, 0, 0);
  expectSame({120, 10, 180, 40});
  EXPECT_EQ(At(kX + 119, kY + 20), 0xFF000000u);

  // Faded, it composites from a surface of its own made then, with the same content.
  const int draws = art->draws;
  parent->SetAlpha(128);
  Draw();
  EXPECT_NE(view->GetSurface(), nullptr);
  EXPECT_EQ(art->draws, draws + 1);
  EXPECT_NEAR((int)gfx::ColorB(At(kX + 100, kY + 5)), (int)gfx::ColorB(kPanel) / 2, 1);
}

TEST_F(ViewTree, AClearSurfaceCompositesEverythingItDrewAndNothingElse) {
  CView *under = Box(screen, 100, 100, 240, 80, 0xFF204060);
  RefPtr<CountingWidget> spike = ShowOverBox(PaintSpike);
  CView *view = spike->GetView();
  ASSERT_NE(view->GetSurface(), nullptr);
  // The mitred tip, 10 pixels right of the corner (6 past the stroke's half width and then
  // some), is on the screen.
  EXPECT_EQ(view->GetSurface()->Bitmap().ColorAt(160, 40), 0xFFFFFFFFu);
  EXPECT_EQ(At(100 + 160, 140), 0xFFFFFFFFu);
  // Far from the drawing the view under it shows through unchanged.
  EXPECT_EQ(At(100 + 220, 170), under->GetBackgroundColor());
}

// A wash over the whole surface, a small mark in its top left corner, and whichever of them
// gPaint names.
void PaintWash(gfx::Canvas &canvas) {
  gfx::Paint wash;
  wash.SetColor(0x80FF0000);
  canvas.DrawRect({0, 0, 240, 80}, wash);
}
void PaintMark(gfx::Canvas &canvas) {
  gfx::Paint mark;
  mark.SetColor(kGreen);
  canvas.DrawRect({0, 0, 10, 10}, mark);
}
void (*gPaint)(gfx::Canvas &) = PaintWash;
void PaintNamed(gfx::Canvas &canvas) { gPaint(canvas); }

// A clear surface shows nothing of what was drawn in it before: neither its own view's earlier
// drawing nor the drawing of a gone view whose surface a new view of its size took over.
TEST_F(ViewTree, AClearSurfaceShowsNothingOfAnEarlierDrawing) {
  CView *under = Box(screen, 100, 100, 240, 80, 0xFF204060);
  auto expectOnlyTheMark = [&](CView *view, const UINT32 *washed) {
    ASSERT_NE(view->GetSurface(), nullptr);
    EXPECT_EQ(view->GetSurface()->Bitmap().Pixels(), washed);  // the washed pixels, drawn again
    EXPECT_EQ(view->GetSurface()->Bitmap().ColorAt(5, 5), kGreen);
    EXPECT_EQ(view->GetSurface()->Bitmap().ColorAt(200, 60), 0u);
    EXPECT_EQ(At(100 + 200, 160), under->GetBackgroundColor());
    EXPECT_EQ(At(100 + 5, 105), kGreen);
  };
  {
    SCOPED_TRACE("the view drawn again");
    gPaint = PaintWash;
    RefPtr<CountingWidget> widget = ShowOverBox(PaintNamed);
    CView *view = widget->GetView();
    ASSERT_NE(view->GetSurface(), nullptr);
    const UINT32 *washed = view->GetSurface()->Bitmap().Pixels();
    gPaint = PaintMark;
    view->InvalidateContent();
    Draw();
    expectOnlyTheMark(view, washed);
    screen->RemoveChild(view);
  }
  {
    SCOPED_TRACE("a new view of the gone view's size");
    RefPtr<CountingWidget> wash = ShowOverBox(PaintWash);
    ASSERT_NE(wash->GetView()->GetSurface(), nullptr);
    const UINT32 *washed = wash->GetView()->GetSurface()->Bitmap().Pixels();
    screen->RemoveChild(wash->GetView());
    wash.Reset();
    RefPtr<CountingWidget> mark = ShowOverBox(PaintMark);
    expectOnlyTheMark(mark->GetView(), washed);
    screen->RemoveChild(mark->GetView());
  }
}

TEST_F(ViewTree, AnAddedViewTakesItsPlaceUnderItsOrigin) {
  CView *parent = Box(screen, 300, 200, 100, 100);
  RefPtr<CView> loose = CView::Make();
  loose->SetX(5);
  CView *inner = Box(loose.Get(), 1, 2, 10, 10);
  parent->AddChild(loose.Get());
  EXPECT_EQ(loose->GetAbsoluteX(), 305);
  EXPECT_EQ(inner->GetAbsoluteX(), 306);
  EXPECT_EQ(inner->GetAbsoluteY(), 202);
}

TEST_F(ViewTree, AlignmentAndFittingToChildren) {
  CView *parent = Box(screen, 0, 0, 301, 200);
  CView *child = Box(parent, 7, 7, 100, 50);
  child->SetHorizontalAlignment(kAlignCentre);
  EXPECT_EQ(child->GetX(), 100);
  child->SetVerticalInset(5);
  child->SetVerticalAlignment(kAlignEnd);
  EXPECT_EQ(child->GetY(), 200 - 5 - 50);
  child->SetHorizontalInset(3);
  child->SetHorizontalAlignment(kAlignStart);
  EXPECT_EQ(child->GetX(), 3);

  CView *fitted = Box(screen, 0, 0, 10, 10);
  fitted->SetAutoWidth(TRUE);
  Box(fitted, 5, 5, 30, 40);
  CView *hidden = Box(fitted, 0, 0, 90, 90);
  hidden->SetVisible(FALSE);
  Box(fitted, 20, 0, 30, 10);  // the last child's change fits the parent
  EXPECT_EQ(fitted->GetWidth(), 50);
  EXPECT_EQ(fitted->GetHeight(), 10);  // auto width only
}

}  // namespace
