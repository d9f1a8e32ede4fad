// Linear and radial gradient shaders: colours at positions 0..1 between two points or from a
// centre to a radius; outside that span the end colours continue (clamp).
#pragma once

#include "gfx/Color.h"
#include "gfx/Geometry.h"

#include <memory>
#include <vector>

namespace vexo::gfx {

enum class GradientKind { Linear, Radial };

struct GradientStop {
  float position;  // 0..1
  Color color;
};

class Gradient {
 public:
  // Null when fewer than two colours are given or the span is degenerate.
  static std::shared_ptr<const Gradient> MakeLinear(Point start, Point end, std::vector<GradientStop> stops);
  static std::shared_ptr<const Gradient> MakeRadial(Point center, float radius, std::vector<GradientStop> stops);
  // Evenly spaced colours.
  static std::vector<GradientStop> EvenStops(std::initializer_list<Color> colors);

  GradientKind Kind() const { return kind_; }
  Point Start() const { return start_; }
  Point End() const { return end_; }
  float Radius() const { return radius_; }
  const std::vector<GradientStop> &Stops() const { return stops_; }

 private:
  GradientKind kind_ = GradientKind::Linear;
  Point start_, end_;
  float radius_ = 0;
  std::vector<GradientStop> stops_;
};

}  // namespace vexo::gfx
