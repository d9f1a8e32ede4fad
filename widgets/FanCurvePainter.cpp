/*
 * Turns fan curves into canvas calls: FanPresetPolyline computes a preset's line, and the canvas
 * painter strokes lines, clips and draws images.
 */
#include "widgets/FanCurvePainter.h"

#include <uefi/FanRecord.h>

#include "gfx/Path.h"
#include "toolkit/images/ImageLoaders.h"

namespace vexo::widgets {

void FanPresetPolyline(const FAN_CURVE &Curve, INT32 Ox, INT32 Oy, INT32 Width, INT32 Height,
                       gfx::Point (&Points)[kFanPolylinePoints]) {
  // With Ox 10, Oy 20, Height 246 and a first curve point of (0, 200), the line starts at (10,
  // 226), rises to (10, 220) and goes on through the five points.
  Points[0] = {(float)Ox, (float)(Height - Oy)};
  Points[1] = {(float)Ox, (float)(Oy + (INT32)Curve.Y[0])};
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    Points[2 + i] = {(float)(Ox + (INT32)Curve.X[i]), (float)(Oy + (INT32)Curve.Y[i])};
  }
  Points[7] = {(float)(Width - Ox), (float)(Oy + (INT32)Curve.Y[4])};
}

void CCanvasFanCurvePainter::Polyline(const gfx::Point *points, size_t count, float width, UINT32 color) {
  if (points == nullptr || count < 2) return;
  gfx::Paint paint;
  paint.SetAntiAlias(true);
  paint.SetStyle(gfx::PaintStyle::Stroke);
  paint.SetStrokeWidth(width);
  paint.SetColor(color);
  canvas_.DrawPoints(gfx::PointMode::Polygon, points, count, paint);
}

void CCanvasFanCurvePainter::ClipPolygon(const gfx::Point *points, size_t count) {
  if (points == nullptr || count < 3) return;
  gfx::Path path;
  path.AddPolyline(points, count, true);
  // The clip stays on the canvas until a Restore, so a caller that wants to draw outside it again
  // must Save first.
  canvas_.ClipPath(path, true);
}

void CCanvasFanCurvePainter::Image(const EFI_GUID &package, UINT16 id, const gfx::Rect &target) {
  toolkit::ImageRef image = toolkit::LoadImageById(toolkit::GetPlaceholderImage(), &package, 0, id);
  if (!image) return;
  gfx::Paint paint;
  paint.SetFilterBitmap(true);
  canvas_.DrawBitmapRect(*image, nullptr, target, &paint);
}

}  // namespace vexo::widgets
