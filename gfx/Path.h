// A path of contours (move, line, quadratic, cubic, close) in float coordinates.
#pragma once

#include "gfx/Geometry.h"

#include <cstddef>
#include <vector>

namespace vexo::gfx {

enum class PathVerb { Move, Line, Quad, Cubic, Close };
enum class FillRule { Winding, EvenOdd };

class Path {
 public:
  Path &MoveTo(float x, float y);
  Path &LineTo(float x, float y);
  Path &QuadTo(float x1, float y1, float x2, float y2);
  Path &CubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
  Path &Close();

  Path &AddRect(const Rect &r);
  // Round rectangle with radii rx, ry (clamped to half the sides); zero radii give a plain rectangle.
  Path &AddRoundRect(const Rect &r, float rx, float ry);
  Path &AddOval(const Rect &r);
  Path &AddCircle(float cx, float cy, float radius) { return AddOval({cx - radius, cy - radius, cx + radius, cy + radius}); }
  // Connected points, optionally closed.
  Path &AddPolyline(const Point *points, size_t count, bool close);

  void Reset();
  bool IsEmpty() const { return verbs_.empty(); }
  FillRule GetFillRule() const { return fillRule_; }
  void SetFillRule(FillRule rule) { fillRule_ = rule; }
  // Bounds of every point, control points included.
  Rect Bounds() const;

  const std::vector<PathVerb> &Verbs() const { return verbs_; }
  const std::vector<Point> &Points() const { return points_; }

 private:
  std::vector<PathVerb> verbs_;
  std::vector<Point> points_;
  FillRule fillRule_ = FillRule::Winding;
};

}  // namespace vexo::gfx
