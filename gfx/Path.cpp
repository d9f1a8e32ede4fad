/*
 * Records contours in two parallel lists, verbs and points, which a reader must walk together.
 * Move and Line take one point, Quad two, Cubic three and Close none, so each verb must be pushed
 * with exactly its points. The shape helpers are built from these basic calls and append to
 * whatever the path already holds.
 */
#include "gfx/Path.h"

#include <algorithm>

namespace vexo::gfx {

namespace {
// Control-point distance of a cubic that approximates a quarter circle.
constexpr float kArcKappa = 0.5522847498f;
}  // namespace

Path &Path::MoveTo(float x, float y) {
  verbs_.push_back(PathVerb::Move);
  points_.push_back({x, y});
  return *this;
}

Path &Path::LineTo(float x, float y) {
  // A path must begin with a Move, so a first LineTo starts at its own end point and has zero
  // length.
  if (verbs_.empty()) MoveTo(x, y);
  verbs_.push_back(PathVerb::Line);
  points_.push_back({x, y});
  return *this;
}

Path &Path::QuadTo(float x1, float y1, float x2, float y2) {
  // With no current point, the curve starts at its first control point.
  if (verbs_.empty()) MoveTo(x1, y1);
  verbs_.push_back(PathVerb::Quad);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  return *this;
}

Path &Path::CubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (verbs_.empty()) MoveTo(x1, y1);
  verbs_.push_back(PathVerb::Cubic);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  points_.push_back({x3, y3});
  return *this;
}

Path &Path::Close() {
  // Closing an empty or just closed path adds nothing.
  if (!verbs_.empty() && verbs_.back() != PathVerb::Close) verbs_.push_back(PathVerb::Close);
  return *this;
}

Path &Path::AddRect(const Rect &r) {
  MoveTo(r.left, r.top);
  LineTo(r.right, r.top);
  LineTo(r.right, r.bottom);
  LineTo(r.left, r.bottom);
  return Close();
}

Path &Path::AddRoundRect(const Rect &r, float rx, float ry) {
  // Each radius is limited on its own: radii of 30 on a 100 x 20 rectangle become 30 and 10. A
  // negative width or height makes the limit negative and ends in the plain rectangle below.
  rx = std::min(std::max(rx, 0.0f), r.Width() / 2);
  ry = std::min(std::max(ry, 0.0f), r.Height() / 2);
  if (rx <= 0 || ry <= 0) return AddRect(r);
  float kx = rx * kArcKappa, ky = ry * kArcKappa;
  MoveTo(r.left + rx, r.top);
  LineTo(r.right - rx, r.top);
  // The handles run along the sides towards the corner: with rx = 10 the first lies about 5.52
  // past the arc's start.
  CubicTo(r.right - rx + kx, r.top, r.right, r.top + ry - ky, r.right, r.top + ry);
  LineTo(r.right, r.bottom - ry);
  CubicTo(r.right, r.bottom - ry + ky, r.right - rx + kx, r.bottom, r.right - rx, r.bottom);
  LineTo(r.left + rx, r.bottom);
  CubicTo(r.left + rx - kx, r.bottom, r.left, r.bottom - ry + ky, r.left, r.bottom - ry);
  LineTo(r.left, r.top + ry);
  CubicTo(r.left, r.top + ry - ky, r.left + rx - kx, r.top, r.left + rx, r.top);
  return Close();
}

Path &Path::AddOval(const Rect &r) {
  float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  float rx = r.Width() / 2, ry = r.Height() / 2;
  float kx = rx * kArcKappa, ky = ry * kArcKappa;
  // Runs from the right through the bottom, the same turning direction as AddRect, so overlapping
  // shapes add up under the Winding rule.
  MoveTo(r.right, cy);
  CubicTo(r.right, cy + ky, cx + kx, r.bottom, cx, r.bottom);
  CubicTo(cx - kx, r.bottom, r.left, cy + ky, r.left, cy);
  CubicTo(r.left, cy - ky, cx - kx, r.top, cx, r.top);
  CubicTo(cx + kx, r.top, r.right, cy - ky, r.right, cy);
  return Close();
}

Path &Path::AddPolyline(const Point *points, size_t count, bool close) {
  if (!points || count == 0) return *this;
  MoveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < count; ++i) LineTo(points[i].x, points[i].y);
  return close ? Close() : *this;
}

// The fill rule survives a reset.
void Path::Reset() {
  verbs_.clear();
  points_.clear();
}

Rect Path::Bounds() const {
  if (points_.empty()) return {};
  // Seeded from the first point, not zero, so the origin is not drawn into the bounds.
  Rect b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point &p : points_) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

}  // namespace vexo::gfx
