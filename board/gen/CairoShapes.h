// Paths and colours the board's pictures share.
#pragma once

#include <cairo.h>

#include <cmath>

namespace vexo::board {

// The logo's accent runs from cyan to magenta (red, green, blue in 0-1).
inline constexpr double kArtCyan[3] = {0x1c / 255.0, 0xec / 255.0, 0xfe / 255.0};
inline constexpr double kArtMagenta[3] = {0xe0 / 255.0, 0x40 / 255.0, 0xfb / 255.0};

// A rectangle with corners of radius r, as a new closed sub-path.
inline void RoundRect(cairo_t *cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace vexo::board
