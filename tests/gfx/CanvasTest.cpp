/*
 * Draws into small in-memory bitmaps through Canvas and reads single pixels back, with no display
 * involved. PixelAt gives the stored premultiplied value and ColorAt the colour with alpha divided
 * out again, so the tests pick whichever makes the expected number exact. Clip and matrix are
 * canvas state that Save and Restore bracket, while drawn pixels stay in the bitmap. Sample points
 * are chosen by pixel centre, so pixel 20 is judged at 20.5. Tolerances appear where blur,
 * gradients or rounding make the exact value uncertain.
 */
#include "gfx/Canvas.h"

#include <gtest/gtest.h>

namespace vexo::gfx {
namespace {

// Uses EXPECT because a gtest ASSERT returns without a value and can't be used in a function that
// returns a bitmap.
Bitmap MakeBitmap(int w, int h, Color fill = 0) {
  Bitmap b;
  EXPECT_TRUE(b.Allocate(w, h));
  b.Erase(fill);
  return b;
}

TEST(BitmapTest, PixelsArePremultipliedInBlitByteOrder) {
  // Red 255 at alpha 0x80 is stored as 0x80, giving the word 0x80800000, whose bytes in memory are
  // 0, 0, 0x80, 0x80.
  Bitmap b = MakeBitmap(2, 1, 0x80FF0000);
  const uint8_t *bytes = (const uint8_t *)b.Pixels();
  EXPECT_EQ(bytes[0], 0);     // Blue
  EXPECT_EQ(bytes[1], 0);     // Green
  EXPECT_EQ(bytes[2], 0x80);  // Red, premultiplied
  EXPECT_EQ(bytes[3], 0x80);  // Alpha
  EXPECT_EQ(b.ColorAt(1, 0), 0x80FF0000u);
  // Reading outside the bitmap gives 0.
  EXPECT_EQ(b.PixelAt(5, 0), 0u);
  EXPECT_FALSE(Bitmap().Allocate(0, 10));
  // 2^15 by 2^15 pixels at 4 bytes each are 2^32 bytes, one more than a 32-bit size can hold.
  EXPECT_FALSE(Bitmap().Allocate(1 << 15, 1 << 15));
}

TEST(MatrixTest, RotateAboutPivotAndMapRect) {
  // With y pointing down, 90 degrees turns the offset (10, 0) from the pivot into (0, 10), so (60,
  // 50) lands on (50, 60).
  Matrix m = Matrix::Rotate(90, 50, 50);
  Point p = m.MapPoint({60, 50});
  EXPECT_NEAR(p.x, 50, 1e-4);
  EXPECT_NEAR(p.y, 60, 1e-4);
  // MapRect returns the bounding box. The square's corners are 10 * sqrt(2) = 14.1421 from the
  // pivot, and at 45 degrees they point straight along the axes.
  Rect r = Matrix::Rotate(45, 50, 50).MapRect({40, 40, 60, 60});
  EXPECT_NEAR(r.left, 50 - 14.1421f, 1e-3);
  EXPECT_NEAR(r.bottom, 50 + 14.1421f, 1e-3);
  Matrix inv;
  ASSERT_TRUE(m.Invert(&inv));
  Point back = inv.MapPoint(p);
  EXPECT_NEAR(back.x, 60, 1e-4);
  EXPECT_NEAR(back.y, 50, 1e-4);
  // a x b applies b first; PreConcat applies its argument first, PostConcat after.
  Point q = (Matrix::Translate(10, 0) * Matrix::Scale(2, 3)).MapPoint({1, 1});
  EXPECT_FLOAT_EQ(q.x, 12);
  EXPECT_FLOAT_EQ(q.y, 3);
  Point pre = Matrix::Translate(10, 0).PreConcat(Matrix::Scale(2, 3)).MapPoint({1, 1});
  // PostConcat scales last: (1 + 10) * 2 = 22. PreConcat scales first: 1 * 2 + 10 = 12.
  Point post = Matrix::Translate(10, 0).PostConcat(Matrix::Scale(2, 3)).MapPoint({1, 1});
  EXPECT_FLOAT_EQ(pre.x, 12);
  EXPECT_FLOAT_EQ(post.x, 22);
  EXPECT_FALSE(Matrix::Scale(0, 1).Invert(&inv)) << "singular";
}

TEST(RectTest, TouchingRectanglesDoNotIntersect) {
  Rect a{0, 0, 10, 10};
  EXPECT_FALSE(a.Intersects({10, 0, 20, 10}));
  EXPECT_TRUE(a.Intersects({9, 9, 20, 20}));
  // A rectangle without width is empty and intersects nothing, even when it lies inside the other.
  EXPECT_FALSE(a.Intersects({5, 5, 5, 8}));
  a.Join({20, 20, 30, 30});
  EXPECT_EQ(a, (Rect{0, 0, 30, 30}));
}

// An item frame: outer-blurred shadow, then the fill of the same round rectangle.
TEST(CanvasTest, RoundRectWithOuterBlurShadowsOnlyOutside) {
  Bitmap b = MakeBitmap(120, 80);
  Canvas c(b);
  Paint shadow;
  shadow.SetAntiAlias(true);
  shadow.SetColor(0xFF000000);
  shadow.SetMaskFilter(BlurMaskFilter{BlurStyle::Outer, 8});
  Rect frame{10, 10, 110, 70};
  c.DrawRoundRect(frame, 5, 5, shadow);
  EXPECT_EQ(ColorA(b.PixelAt(60, 40)), 0u) << "outer blur leaves the inside empty";
  // Both samples lie above the frame's top edge at y = 10, one close to it and one further out, so
  // the shadow must get weaker from the first to the second.
  uint32_t near = ColorA(b.PixelAt(60, 8)), far = ColorA(b.PixelAt(60, 2));
  EXPECT_GT(near, 40u);
  EXPECT_GT(near, far);
  // The corner arc is centred on (15, 15) with radius 5. The pixel centre (10.5, 10.5) is about
  // 6.4 away, hence outside the shape.
  EXPECT_GT(ColorA(b.PixelAt(10, 10)), 0u) << "the corner cut by the radius is outside the shape";

  Paint fill;
  fill.SetAntiAlias(true);
  fill.SetColor(0x80FFFFFF);
  c.DrawRoundRect(frame, 5, 5, fill);
  // The shadow left this pixel empty, so blending the fill over it gives exactly the premultiplied
  // fill colour.
  EXPECT_EQ(b.PixelAt(60, 40), Premultiply(0x80FFFFFF));
  EXPECT_NE(b.PixelAt(10, 10), Premultiply(0x80FFFFFF)) << "the fill is rounded";
}

TEST(CanvasTest, BlurStylesTable) {
  struct Case {
    BlurStyle style;
    bool centreFull;   // centre of the square stays opaque
    bool outsideDrawn; // blur reaches outside the square
  } cases[] = {
      {BlurStyle::Normal, true, true},
      {BlurStyle::Solid, true, true},
      {BlurStyle::Outer, false, true},
      {BlurStyle::Inner, true, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE((int)k.style);
    Bitmap b = MakeBitmap(80, 80);
    Canvas c(b);
    Paint p;
    p.SetColor(0xFF0000FF);
    p.SetMaskFilter(BlurMaskFilter{k.style, 4});
    c.DrawRect({20, 20, 60, 60}, p);
    // The square spans 20 to 60, so its centre is 20 pixels from each edge, far beyond the blur.
    // Row 18 lies just outside the top edge.
    EXPECT_EQ(ColorA(b.PixelAt(40, 40)) == 255, k.centreFull);
    EXPECT_EQ(ColorA(b.PixelAt(40, 18)) > 0, k.outsideDrawn);
    if (k.style == BlurStyle::Inner) {
      // Row 20 is the first one inside the square: Inner fades it, while Solid must keep it
      // opaque.
      EXPECT_LT(ColorA(b.PixelAt(40, 20)), 255u);
    }
    if (k.style == BlurStyle::Solid) {
      EXPECT_EQ(ColorA(b.PixelAt(40, 20)), 255u);
    }
  }
}

// A separator bar that fades towards both ends: radial gradient from the colour to clear.
TEST(CanvasTest, RadialGradientFadesFromCentreToRadius) {
  Bitmap b = MakeBitmap(100, 10);
  Canvas c(b);
  Paint p;
  p.SetAntiAlias(true);
  p.SetStyle(PaintStyle::Stroke);
  // A stroke 10 wide around y = 5 covers the full height of the bitmap.
  p.SetStrokeWidth(10);
  p.SetShader(Gradient::MakeRadial({50, 5}, 50, Gradient::EvenStops({0xFFFF0000, 0x00000000})));
  c.DrawLine(0, 5, 100, 5, p);
  // Alpha falls linearly with the distance from x = 50. Pixel 25 has its centre about 24.5 away,
  // so 255 * (1 - 24.5 / 50) is about 130; pixel 99 is 49.5 away and keeps about 3.
  uint32_t centre = ColorA(b.PixelAt(50, 5)), half = ColorA(b.PixelAt(25, 5)), edge = ColorA(b.PixelAt(99, 5));
  EXPECT_GT(centre, 245u);
  EXPECT_NEAR((int)half, 128, 12);
  EXPECT_LT(edge, 10u);
  EXPECT_NEAR((int)ColorR(b.ColorAt(50, 5)), 255, 3);
  EXPECT_EQ(ColorG(b.ColorAt(50, 5)), 0u);
  // The centres 24.5 and 75.5 are both 25.5 from the middle, so the fade must be symmetric.
  EXPECT_EQ(ColorA(b.PixelAt(24, 5)), ColorA(b.PixelAt(75, 5)));
  EXPECT_EQ(Gradient::MakeRadial({0, 0}, 0, Gradient::EvenStops({1, 2})), nullptr);
}

// A view's surface composited rotated by 90 degrees about a pivot, clipped to a dirty rect.
TEST(CanvasTest, RotatedCompositeWithClip) {
  Bitmap surface = MakeBitmap(20, 10, 0xFFFF0000);
  Bitmap screen = MakeBitmap(100, 100, 0xFF000000);
  Canvas c(screen);
  c.Save();
  // The clip is set before the rotation, so it is in screen coordinates. Set afterwards, it would
  // turn with the canvas.
  c.ClipRect({0, 0, 100, 75});
  c.Rotate(90, 50, 50);
  c.DrawBitmap(surface, 60, 45);
  c.Restore();
  // (60..80, 45..55) turns into (45..55, 60..80); the clip cuts it at y = 75.
  EXPECT_EQ(screen.ColorAt(50, 70), 0xFFFF0000u);
  // Row 77 is within the rotated surface but below the clip. The next check, (70, 50), is where
  // the surface would be without the rotation.
  EXPECT_EQ(screen.ColorAt(50, 77), 0xFF000000u);
  EXPECT_EQ(screen.ColorAt(70, 50), 0xFF000000u);
  // The count starts at 1, so this shows that Save and Restore are balanced.
  EXPECT_EQ(c.GetSaveCount(), 1);
  EXPECT_TRUE(c.GetMatrix().IsIdentity());
}

TEST(CanvasTest, BitmapAlphaScalingAndTransferModes) {
  Bitmap white = MakeBitmap(4, 4, 0xFFFFFFFF);
  Bitmap dst = MakeBitmap(40, 20, 0xFF000000);
  Canvas c(dst);
  Paint half;
  half.SetAlpha(128);
  // A null source rectangle means the whole bitmap, here stretched from 4 x 4 to 20 x 20. White at
  // alpha 128 over opaque black gives 128 per channel, and alpha stays 255.
  c.DrawBitmapRect(white, nullptr, {0, 0, 20, 20}, &half);
  Color mixed = dst.ColorAt(10, 10);
  EXPECT_NEAR((int)ColorR(mixed), 128, 2);
  EXPECT_EQ(ColorA(mixed), 255u);
  EXPECT_EQ(dst.ColorAt(25, 10), 0xFF000000u);

  Paint src;
  src.SetColor(0x40FF0000);
  // Src stores the paint's alpha as well. Normal blending over opaque black would have kept alpha
  // at 255.
  src.SetTransferMode(TransferMode::Src);
  c.DrawRect({20, 0, 40, 20}, src);
  EXPECT_EQ(dst.ColorAt(30, 10), 0x40FF0000u) << "Src replaces the destination";
}

// Whole-pixel fills, copies and blends are done on the pixels unless the clip is another shape;
// a clip path over the whole target sends the same draws through cairo, and both must agree on
// every pixel (the blend's rounding included) and on the drawn bounds.
TEST(CanvasTest, WholePixelDrawsMatchTheRasteriser) {
  Bitmap sprite = MakeBitmap(23, 11);
  uint32_t seed = 12345;
  // A small generator with a fixed start, so failures repeat. The comma operator updates seed
  // first and then returns it without its low 8 bits, which vary least in this kind of generator.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int y = 0; y < sprite.Height(); ++y)
    for (int x = 0; x < sprite.Width(); ++x) {
      // Every fourth diagonal is opaque and the rest covers many alphas, so copying and blending
      // both occur within one sprite.
      const uint32_t a = (x + y) % 4 == 0 ? 255 : (x * 11 + y * 29) % 256;
      // A premultiplied channel can't exceed its alpha, hence the remainder by a + 1. Alpha 0
      // forces all channels to 0.
      const uint32_t r = a ? next() % (a + 1) : 0, g = a ? next() % (a + 1) : 0, b = a ? next() % (a + 1) : 0;
      sprite.Row(y)[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  auto scene = [&](bool throughCairo) {
    Bitmap dst = MakeBitmap(48, 32);
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) dst.Row(y)[x] = 0xFF000000u | (next() & 0xFFFFFF);
    Canvas c(dst);
    if (throughCairo) c.ClipPath(Path().AddRect({0, 0, 48, 32}), false);
    c.DrawBitmap(sprite, 2, 3);
    // Covers x from -5 to 18 and y from 25 to 36, so the left and bottom edges of the 48 x 32
    // target both cut it.
    c.DrawBitmap(sprite, -5, 25);  // partly outside the target
    c.Save();
    c.Translate(3, 2);
    // After the translation this is (4, 3) to (33, 22) on the target, and it limits the draws up
    // to Restore.
    c.ClipRect({1, 1, 30, 20});
    Paint opaque;
    opaque.SetColor(0xFF336699);
    // Lands on (-1, 14) to (13, 42), so the clip trims its left side and its bottom.
    c.DrawRect({-4, 12, 10, 40}, opaque);
    Paint src;
    src.SetTransferMode(TransferMode::Src);
    src.SetColor(0);
    // Transparent black with Src clears the pixels; with normal blending it would change nothing.
    c.DrawRect({20, 0, 26, 6}, src);
    Rect part{4, 2, 14, 9};
    // Source and destination are both 10 x 7, so this is a copy without scaling, and Src writes
    // the sprite's partial alphas unblended.
    c.DrawBitmapRect(sprite, &part, Rect::FromXYWH(12, 8, 10, 7), &src);
    c.DrawBitmap(sprite, 15, 14);  // over the copied sprite, cut by the clip
    c.Restore();
    c.ClipRect({40, 0, 48, 32});
    c.DrawColor(0xFF00FF00);
    c.Clear(0);  // transparent Src: the clip's pixels cleared
    // Clips intersect, so this narrows the previous one to a 4 x 4 corner.
    c.ClipRect({40, 0, 44, 4});
    c.DrawColor(0xFFABCDEF);
    return std::pair{dst, c.GetDrawnBounds()};
  };
  // Saved once the sprite exists. Both runs then draw the same random background, without which no
  // pixel comparison would hold.
  const uint32_t start = seed;
  auto [fast, fastDrawn] = scene(false);
  seed = start;
  auto [slow, slowDrawn] = scene(true);
  EXPECT_EQ(fastDrawn, slowDrawn);
  for (int y = 0; y < fast.Height(); ++y)
    for (int x = 0; x < fast.Width(); ++x)
      ASSERT_EQ(fast.PixelAt(x, y), slow.PixelAt(x, y)) << "at " << x << ", " << y;
}

TEST(CanvasTest, ClearReplacesPixelsInsideTheClipOnly) {
  Bitmap b = MakeBitmap(10, 10, 0xFF00FF00);
  Canvas c(b);
  c.ClipRect({2, 2, 5, 5});
  // Clear replaces pixels, so 0 makes them transparent.
  c.Clear(0);
  EXPECT_EQ(b.PixelAt(3, 3), 0u);
  EXPECT_EQ(b.ColorAt(6, 6), 0xFF00FF00u);
  EXPECT_EQ(c.GetClipBounds(), (Rect{2, 2, 5, 5}));
}

TEST(CanvasTest, HairlineStaysOnePixelUnderScale) {
  Bitmap b = MakeBitmap(40, 40);
  Canvas c(b);
  c.Scale(4, 4);
  Paint p;
  p.SetStyle(PaintStyle::Stroke);
  // Width 0 means a hairline, one device pixel whatever the scale. A width of 1 would cover 4 rows
  // here.
  p.SetStrokeWidth(0);
  c.DrawLine(0, 5.125f, 10, 5.125f, p);  // device y 20.5: the centre of row 20
  int rows = 0;
  for (int y = 0; y < 40; ++y) rows += ColorA(b.PixelAt(20, y)) > 0;
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(ColorA(b.PixelAt(20, 20)), 255u);
}

TEST(CanvasTest, PolylineAndClipPath) {
  Bitmap b = MakeBitmap(50, 50);
  Canvas c(b);
  Path tri;
  // The slanted side runs along x + y = 50. The point (45, 45) is on the filled side and (5, 5) is
  // not.
  Point pts[] = {{0, 50}, {50, 0}, {50, 50}};
  tri.AddPolyline(pts, 3, true);
  c.Save();
  c.ClipPath(tri, false);
  c.DrawColor(0xFF0000FF);
  // Lifts the clip. The polyline's point (10, 10) lies outside the triangle and would otherwise
  // not be drawn.
  c.Restore();
  EXPECT_EQ(b.ColorAt(45, 45), 0xFF0000FFu);
  EXPECT_EQ(b.PixelAt(5, 5), 0u);

  Paint line;
  line.SetStyle(PaintStyle::Stroke);
  line.SetStrokeWidth(2);
  line.SetColor(0xFFFF0000);
  Point poly[] = {{0, 10}, {20, 10}, {20, 30}};
  c.DrawPoints(PointMode::Polygon, poly, 3, line);
  EXPECT_EQ(b.ColorAt(10, 10), 0xFFFF0000u);
  EXPECT_EQ(b.ColorAt(20, 20), 0xFFFF0000u);
  // The point (10, 20) lies on the straight line from the last point back to the first, so an
  // empty pixel shows that Polygon mode doesn't close the shape.
  EXPECT_EQ(b.PixelAt(10, 20), 0u);
}

TEST(CanvasTest, ColorMatrixFilterOnPaintAndBitmap) {
  Bitmap b = MakeBitmap(20, 10);
  Canvas c(b);
  Paint grey;
  grey.SetColor(0xFFFF0000);
  grey.SetColorFilter(ColorMatrix::Saturation(0));
  c.DrawRect({0, 0, 10, 10}, grey);
  Color g = b.ColorAt(5, 5);
  EXPECT_EQ(ColorR(g), ColorG(g));
  EXPECT_EQ(ColorG(g), ColorB(g));
  // Without saturation, red keeps its luminance weight of about 0.21, and 0.21 * 255 is about 54.
  EXPECT_NEAR((int)ColorR(g), 54, 2);

  Bitmap red = MakeBitmap(2, 2, 0xFFFF0000);
  Paint dim;
  // Halves red alone: 0.5 * 255 = 127.5, hence the tolerance of 1 below.
  dim.SetColorFilter(ColorMatrix::Scale(0.5f, 1, 1, 1));
  c.DrawBitmapRect(red, nullptr, {10, 0, 20, 10}, &dim);
  EXPECT_NEAR((int)ColorR(b.ColorAt(15, 5)), 128, 1);
  EXPECT_EQ(ColorR(red.ColorAt(0, 0)), 255u) << "the source bitmap is untouched";
}

}  // namespace
}  // namespace vexo::gfx
