/*
 * Builds immutable gradients behind shared pointers. Both factories first normalise their own copy
 * of the stops, then check the geometry, and return null if either fails.
 */
#include "gfx/Gradient.h"

#include <algorithm>

namespace vexo::gfx {

namespace {
bool NormaliseStops(std::vector<GradientStop> &stops) {
  if (stops.size() < 2) return false;
  float last = 0;
  for (GradientStop &s : stops) {
    // Positions never run backwards: 0.5, 0.2, 1.4 become 0.5, 0.5, 1.
    s.position = std::clamp(s.position, last, 1.0f);
    last = s.position;
  }
  return true;
}
}  // namespace

std::vector<GradientStop> Gradient::EvenStops(std::initializer_list<Color> colors) {
  std::vector<GradientStop> stops;
  size_t n = colors.size(), i = 0;
  // Three colours land at 0, 0.5 and 1; a lone colour gets 0, avoiding a division by zero.
  for (Color c : colors) stops.push_back({n > 1 ? (float)i++ / (float)(n - 1) : 0.0f, c});
  return stops;
}

std::shared_ptr<const Gradient> Gradient::MakeLinear(Point start, Point end, std::vector<GradientStop> stops) {
  if (!NormaliseStops(stops) || (start.x == end.x && start.y == end.y)) return nullptr;
  auto g = std::make_shared<Gradient>();
  g->kind_ = GradientKind::Linear;
  g->start_ = start;
  g->end_ = end;
  g->stops_ = std::move(stops);
  return g;
}

std::shared_ptr<const Gradient> Gradient::MakeRadial(Point center, float radius, std::vector<GradientStop> stops) {
  // Written as a negation so that a NaN radius is refused too.
  if (!NormaliseStops(stops) || !(radius > 0)) return nullptr;
  auto g = std::make_shared<Gradient>();
  g->kind_ = GradientKind::Radial;
  g->start_ = g->end_ = center;
  g->radius_ = radius;
  g->stops_ = std::move(stops);
  return g;
}

}  // namespace vexo::gfx
