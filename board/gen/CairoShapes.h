// Paths and colours the board's pictures share.
#pragma once

#include <cairo.h>

#include <cmath>

namespace vexo::board {

// The logo's accent runs from cyan to magenta (red, green, blue in 0-1).
inline constexpr double kArtCyan[3] = {0x1c / 255.0, 0xec / 255.0, 0xfe / 255.0};
inline constexpr double kArtMagenta[3] = {0xe0 / 255.0, 0x40 / 255.0, 0xfb / 255.0};

// A colour of the pictures (red, green, blue in 0-1).
struct Rgb {
  double r, g, b;
};
inline constexpr Rgb kArtCyanRgb = {kArtCyan[0], kArtCyan[1], kArtCyan[2]};
inline constexpr Rgb kArtMagentaRgb = {kArtMagenta[0], kArtMagenta[1], kArtMagenta[2]};

inline void Source(cairo_t *cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The accent as the source: From at x0 to To at x1 (cyan to magenta unless named), at the alpha.
inline void AccentSource(cairo_t *cr, double x0, double x1, double alpha, Rgb From = kArtCyanRgb,
                         Rgb To = kArtMagentaRgb) {
  cairo_pattern_t *p = cairo_pattern_create_linear(x0, 0, x1, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, From.r, From.g, From.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, To.r, To.g, To.b, alpha);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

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
