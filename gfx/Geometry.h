// Points and float rectangles (left, top, right, bottom) in pixels.
#pragma once

#include <algorithm>
#include <cmath>

namespace vexo::gfx {

struct Point {
  float x = 0;
  float y = 0;
};

struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  static constexpr Rect FromXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return !(left < right && top < bottom); }
  constexpr bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }

  // True overlap: rectangles that only share an edge, or empty ones, do not intersect.
  constexpr bool Intersects(const Rect &o) const {
    return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // Clips this rectangle to o; false (and unchanged) when they do not intersect.
  bool Intersect(const Rect &o) {
    if (!Intersects(o)) return false;
    *this = {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return true;
  }
  // Grows this rectangle to hold o; an empty o changes nothing, an empty this becomes o.
  void Join(const Rect &o) {
    if (o.IsEmpty()) return;
    if (IsEmpty()) {
      *this = o;
      return;
    }
    *this = {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  void Inset(float dx, float dy) { left += dx; top += dy; right -= dx; bottom -= dy; }
  void Offset(float dx, float dy) { left += dx; top += dy; right += dx; bottom += dy; }
  Rect RoundOut() const { return {std::floor(left), std::floor(top), std::ceil(right), std::ceil(bottom)}; }
  constexpr bool operator==(const Rect &) const = default;
};

}  // namespace vexo::gfx
