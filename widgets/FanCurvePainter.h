// What the fan editor's and the fan chart's drawing asks of a canvas: connected lines, a clip
// to a closed polygon with its save and restore, and a package image stretched over a rectangle.
// The widgets draw through the canvas form; the interface lets a test record the calls.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"
#include "gfx/Geometry.h"
#include "gfx/Paint.h"

#include <cstddef>

namespace vexo::widgets {

class CFanCurvePainter {
 public:
  virtual ~CFanCurvePainter() = default;
  // The points joined in order (not closed).
  virtual void Polyline(const gfx::Point *points, size_t count, float width, UINT32 color) = 0;
  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Clips to the closed polygon through the points.
  virtual void ClipPolygon(const gfx::Point *points, size_t count) = 0;
  // The package's image stretched over the rectangle; nothing when it cannot be loaded.
  virtual void Image(const EFI_GUID &package, UINT16 id, const gfx::Rect &target) = 0;
};

class CCanvasFanCurvePainter final : public CFanCurvePainter {
 public:
  explicit CCanvasFanCurvePainter(gfx::Canvas &canvas) : canvas_(canvas) {}
  void Polyline(const gfx::Point *points, size_t count, float width, UINT32 color) override;
  void Save() override { canvas_.Save(); }
  void Restore() override { canvas_.Restore(); }
  void ClipPolygon(const gfx::Point *points, size_t count) override;
  void Image(const EFI_GUID &package, UINT16 id, const gfx::Rect &target) override;

 private:
  gfx::Canvas &canvas_;
};

}  // namespace vexo::widgets

struct FAN_CURVE;

namespace vexo::widgets {

inline constexpr size_t kFanPolylinePoints = 8;

// A preset curve in chart pixels as the editor and the chart draw it: from the bottom-left
// corner up to the first point, through the five points, then level to the right edge.
// ox, oy are the curve's offsets, width the item's width and height the inner view's height.
void FanPresetPolyline(const FAN_CURVE &Curve, INT32 Ox, INT32 Oy, INT32 Width, INT32 Height,
                       gfx::Point (&Points)[kFanPolylinePoints]);

}  // namespace vexo::widgets
