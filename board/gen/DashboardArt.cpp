#include "board/gen/DashboardArt.h"

#include <cairo.h>

#include <cmath>
#include <functional>

#include "board/gen/CairoShapes.h"
#include "board/gen/FrameArt.h"
#include "board/gen/SurfacePng.h"

namespace vexo::board {
namespace {

constexpr const double (&kCyan)[3] = kArtCyan;
constexpr const double (&kMagenta)[3] = kArtMagenta;
// The title colours of the modes: green, white, red, cyan.
constexpr double kModeColours[4][3] = {
    {0x6c / 255.0, 0xe5 / 255.0, 0x5a / 255.0}, {1, 1, 1}, {1, 0, 0x37 / 255.0}, {kCyan[0], kCyan[1], kCyan[2]}};

// The navy ground with a soft cyan light at the top left and a magenta one at the bottom right.
void PaintGround(cairo_t *cr) {
  cairo_set_source_rgb(cr, 0x0b / 255.0, 0x17 / 255.0, 0x30 / 255.0);
  cairo_paint(cr);
  const struct {
    double x, y, r;
    const double *c;
    double a;
  } lights[] = {{120, 60, 620, kCyan, 0.10}, {960, 740, 560, kMagenta, 0.09}};
  for (const auto &l : lights) {
    cairo_pattern_t *glow = cairo_pattern_create_radial(l.x, l.y, 0, l.x, l.y, l.r);
    cairo_pattern_add_color_stop_rgba(glow, 0, l.c[0], l.c[1], l.c[2], l.a);
    cairo_pattern_add_color_stop_rgba(glow, 1, l.c[0], l.c[1], l.c[2], 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
  }
}

// The first picture of a mode: a half-round gauge whose needle stands low, in the middle, high
// or at a marked custom place, in the mode's colour.
void PaintGauge(cairo_t *cr, int mode) {
  const double cx = kTuningPictureWidth / 2.0, cy = 84, r = 58;
  const double *c = kModeColours[mode];
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
  cairo_arc(cr, cx, cy, r, M_PI, 2 * M_PI);
  cairo_stroke(cr);
  const double share[4] = {0.2, 0.5, 0.85, 0.65};
  const double end = M_PI + M_PI * share[mode];
  cairo_set_source_rgb(cr, c[0], c[1], c[2]);
  cairo_arc(cr, cx, cy, r, M_PI, end);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, cx + (r - 14) * std::cos(end), cy + (r - 14) * std::sin(end));
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
  cairo_fill(cr);
  if (mode == 3) {  // Customized: a wrench-like mark, a ring with a handle
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, cx, cy - 30, 7, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
}

// The second picture of a mode: five bars rising, as many lit as the mode gives.
void PaintBars(cairo_t *cr, int mode) {
  const int lit[4] = {1, 3, 5, 4};
  const double *c = kModeColours[mode];
  for (int i = 0; i < 5; ++i) {
    const double h = 18 + i * 14, x = 14 + i * 24;
    RoundRect(cr, x, 92 - h, 16, h, 3);
    if (i < lit[mode])
      cairo_set_source_rgba(cr, c[0], c[1], c[2], 0.55 + 0.09 * i);
    else
      cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_fill(cr);
  }
}

// A chevron pointing left (-1) or right (+1) in the accent.
void PaintArrow(cairo_t *cr, int direction) {
  cairo_pattern_t *accent = cairo_pattern_create_linear(0, 0, 36, 0);
  cairo_pattern_add_color_stop_rgb(accent, 0, kCyan[0], kCyan[1], kCyan[2]);
  cairo_pattern_add_color_stop_rgb(accent, 1, kMagenta[0], kMagenta[1], kMagenta[2]);
  cairo_set_source(cr, accent);
  cairo_set_line_width(cr, 3.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double tip = direction < 0 ? 12 : 24, back = direction < 0 ? 22 : 14;
  cairo_move_to(cr, back, 7);
  cairo_line_to(cr, tip, 16);
  cairo_line_to(cr, back, 25);
  cairo_stroke(cr);
  cairo_pattern_destroy(accent);
}

// The pump: a ring in the accent around a drop.
void PaintPump(cairo_t *cr) {
  const double s = 48, c = s / 2;
  cairo_pattern_t *accent = cairo_pattern_create_linear(0, 0, s, s);
  cairo_pattern_add_color_stop_rgb(accent, 0, kCyan[0], kCyan[1], kCyan[2]);
  cairo_pattern_add_color_stop_rgb(accent, 1, kMagenta[0], kMagenta[1], kMagenta[2]);
  cairo_set_source(cr, accent);
  cairo_set_line_width(cr, 3);
  cairo_arc(cr, c, c, c - 3, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, c, 10);
  cairo_curve_to(cr, c + 4, 18, c + 11, 24, c + 11, 30);
  cairo_arc(cr, c, 30, 11, 0, M_PI);
  cairo_curve_to(cr, c - 11, 24, c - 4, 18, c, 10);
  cairo_fill(cr);
  cairo_pattern_destroy(accent);
}

// The area under the temperature series: the accent cyan fading downwards.
void PaintChartFill(cairo_t *cr) {
  cairo_pattern_t *fade = cairo_pattern_create_linear(0, 0, 0, 80);
  cairo_pattern_add_color_stop_rgba(fade, 0, kCyan[0], kCyan[1], kCyan[2], 0.65);
  cairo_pattern_add_color_stop_rgba(fade, 1, kMagenta[0], kMagenta[1], kMagenta[2], 0.10);
  cairo_set_source(cr, fade);
  cairo_paint(cr);
  cairo_pattern_destroy(fade);
}

}  // namespace

std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawDashboardPngs() {
  std::vector<std::pair<UINT16, std::vector<UINT8>>> out;
  auto add = [&](UINT16 id, std::optional<std::vector<UINT8>> png) {
    if (!png) return false;
    out.emplace_back(id, std::move(*png));
    return true;
  };
  bool ok = add(kDashboardGroundId, DrawPng(1024, 768, PaintGround)) &&
            add(kTuningPrevId, DrawPng(36, 32, [](cairo_t *cr) { PaintArrow(cr, -1); })) &&
            add(kTuningNextId, DrawPng(36, 32, [](cairo_t *cr) { PaintArrow(cr, 1); })) &&
            add(kPumpIconId, DrawPng(48, 48, PaintPump)) && add(kChartFillId, DrawPng(200, 80, PaintChartFill)) &&
            add(kDashboardFaqId, DrawFaqCodePng());
  for (int mode = 0; ok && mode < 4; ++mode) {
    ok = add((UINT16)(kTuningFirstId + mode),
             DrawPng(kTuningPictureWidth, kTuningPictureHeight, [mode](cairo_t *cr) { PaintGauge(cr, mode); })) &&
         add((UINT16)(kTuningSecondId + mode),
             DrawPng(kTuningPictureWidth, kTuningPictureHeight, [mode](cairo_t *cr) { PaintBars(cr, mode); }));
  }
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace vexo::board
