/*
 * Paints one fan picture in layers: the ring, then the blades, then the hub over their roots. The
 * origin is moved to the centre first, so that turning the context turns the blades in place. The
 * ring is stroked before that turn, which keeps its gradient fixed from frame to frame.
 */
#include "board/gen/FanArt.h"

#include <cairo.h>

#include "board/gen/SurfacePng.h"

#include <cmath>

namespace vexo::board {
namespace {

constexpr double kCyan[3] = {0x1c / 255.0, 0xec / 255.0, 0xfe / 255.0};
constexpr double kMagenta[3] = {0xe0 / 255.0, 0x3c / 255.0, 0xd8 / 255.0};
constexpr double kGrey[3] = {0.62, 0.66, 0.72};

// One blade from the hub outwards, curved like a swept fan blade.
void Blade(cairo_t *cr, double radius) {
  // The blade lies along the positive x axis and ends at 0.92 of the radius: given 19, it reaches
  // about 17.5, clear of the ring's inner edge at 21.
  cairo_move_to(cr, 0, -4);
  cairo_curve_to(cr, radius * 0.35, -radius * 0.55, radius * 0.9, -radius * 0.45, radius * 0.92, -radius * 0.05);
  cairo_curve_to(cr, radius * 0.6, radius * 0.05, radius * 0.3, radius * 0.02, 0, 4);
  cairo_close_path(cr);
}

}  // namespace

std::optional<std::vector<UINT8>> DrawFanPng(double turnDegrees, bool still) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFanIconSize, kFanIconSize);
  cairo_t *cr = cairo_create(surface);
  const double c = kFanIconSize / 2.0, radius = kFanIconSize / 2.0 - 3;
  cairo_translate(cr, c, c);

  // The ring.
  cairo_arc(cr, 0, 0, radius + 1, 0, 2 * M_PI);
  cairo_set_line_width(cr, 2.0);
  if (still) {
    cairo_set_source_rgb(cr, kGrey[0], kGrey[1], kGrey[2]);
  } else {
    cairo_pattern_t *ring = cairo_pattern_create_linear(-radius, -radius, radius, radius);
    cairo_pattern_add_color_stop_rgb(ring, 0, kCyan[0], kCyan[1], kCyan[2]);
    cairo_pattern_add_color_stop_rgb(ring, 1, kMagenta[0], kMagenta[1], kMagenta[2]);
    cairo_set_source(cr, ring);
    // The context holds its own reference to the pattern, so it can be released before the stroke.
    cairo_pattern_destroy(ring);
  }
  cairo_stroke(cr);

  // The blades, each a step of the colour from cyan to magenta.
  cairo_rotate(cr, turnDegrees * M_PI / 180.0);
  for (int i = 0; i < kFanBlades; ++i) {
    // Five blades give t = 0, 0.25, 0.5, 0.75 and 1, at 72 degree steps; the divisor needs more
    // than one blade. A 72 degree turn repeats the outline but not the colours.
    const double t = (double)i / (kFanBlades - 1);
    cairo_save(cr);
    cairo_rotate(cr, i * 2 * M_PI / kFanBlades);
    Blade(cr, radius - 2);
    if (still) {
      cairo_set_source_rgb(cr, kGrey[0], kGrey[1], kGrey[2]);
    } else {
      cairo_set_source_rgb(cr, kCyan[0] + (kMagenta[0] - kCyan[0]) * t, kCyan[1] + (kMagenta[1] - kCyan[1]) * t,
                           kCyan[2] + (kMagenta[2] - kCyan[2]) * t);
    }
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // The hub.
  cairo_arc(cr, 0, 0, 5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);

  std::optional<std::vector<UINT8>> png = EncodeSurfacePng(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace vexo::board
