/*
 * Paints five small pictures with cairo: each function hands a painting lambda to DrawPng and
 * returns its result as it comes, so a failure there reaches the caller as an empty optional. The
 * functions share only the two end colours and can be called in any order. Picture sizes come from
 * the header, but many coordinates are literal pixels, so a changed size needs its drawing
 * adjusted too.
 */
#include "board/gen/FrameArt.h"

#include <cairo.h>

#include <cmath>
#include <functional>

#include "board/gen/CairoShapes.h"
#include "board/gen/SurfacePng.h"

namespace vexo::board {
namespace {

constexpr const double (&kCyan)[3] = kArtCyan;
constexpr const double (&kMagenta)[3] = kArtMagenta;

// The caller owns the returned gradient and must destroy it. It may do so while the context still
// has it as source, since cairo_set_source takes its own reference.
cairo_pattern_t *Accent(double x0, double x1) {
  cairo_pattern_t *accent = cairo_pattern_create_linear(x0, 0, x1, 0);
  cairo_pattern_add_color_stop_rgb(accent, 0, kCyan[0], kCyan[1], kCyan[2]);
  cairo_pattern_add_color_stop_rgb(accent, 1, kMagenta[0], kMagenta[1], kMagenta[2]);
  return accent;
}

}  // namespace

// The title banner: three chevrons and a bar that fades out, in the accent (paths only: the
// generator draws no text, so it needs no font configuration).
std::optional<std::vector<UINT8>> DrawFrameTitlePng() {
  return DrawPng(kFrameTitleWidth, kFrameTitleHeight, [](cairo_t *cr) {
    cairo_pattern_t *accent = Accent(0, kFrameTitleWidth);
    cairo_set_source(cr, accent);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < 3; ++i) {
      const double x = 2 + i * 10;
      cairo_move_to(cr, x, 3);
      cairo_line_to(cr, x + 7, 9.5);
      cairo_line_to(cr, x + 0, 16);
    }
    cairo_stroke(cr);
    // The stops run along the bar, not the whole picture: 0.6 falls at x = 40 + 0.6 * 320 = 232.
    cairo_pattern_t *fade = cairo_pattern_create_linear(40, 0, kFrameTitleWidth, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, kCyan[0], kCyan[1], kCyan[2], 0.9);
    cairo_pattern_add_color_stop_rgba(fade, 0.6, kMagenta[0], kMagenta[1], kMagenta[2], 0.6);
    cairo_pattern_add_color_stop_rgba(fade, 1, kMagenta[0], kMagenta[1], kMagenta[2], 0.0);
    cairo_rectangle(cr, 40, 8, kFrameTitleWidth - 40, 3);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(accent);
  });
}

// A soft accent glow along the top bar's lower edge, fading upwards.
std::optional<std::vector<UINT8>> DrawFrameGlowPng() {
  return DrawPng(kFrameGlowWidth, kFrameGlowHeight, [](cairo_t *cr) {
    // The gradient starts at the bottom edge, so the opacity is 0.22 there, 0.11 halfway up and 0
    // at the top.
    cairo_pattern_t *fade = cairo_pattern_create_linear(0, kFrameGlowHeight, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, kCyan[0], kCyan[1], kCyan[2], 0.22);
    cairo_pattern_add_color_stop_rgba(fade, 1, kMagenta[0], kMagenta[1], kMagenta[2], 0.0);
    cairo_rectangle(cr, 0, 0, kFrameGlowWidth, kFrameGlowHeight);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
  });
}

// A ring in the accent with a question mark drawn as a path.
std::optional<std::vector<UINT8>> DrawHelpIconPng() {
  return DrawPng(kHelpIconSize, kHelpIconSize, [](cairo_t *cr) {
    const double c = kHelpIconSize / 2.0;
    cairo_pattern_t *accent = Accent(0, kHelpIconSize);
    cairo_set_source(cr, accent);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.2);
    // An end angle below the start gets a full turn added, so the hook sweeps from 180 to 378
    // degrees: from the left, over the top, to just below the right.
    cairo_arc(cr, c, c - 3, 4, M_PI, M_PI / 2 * 0.2);
    cairo_line_to(cr, c, c + 3);
    cairo_stroke(cr);
    cairo_arc(cr, c, c + 7, 1.4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(accent);
  });
}

// A small monitor with a pulse line, the panel's title icon.
std::optional<std::vector<UINT8>> DrawPanelIconPng() {
  return DrawPng(kPanelIconSize, kPanelIconSize, [](cairo_t *cr) {
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 1.5, 2.5, 15, 10);
    cairo_set_source_rgb(cr, kCyan[0], kCyan[1], kCyan[2]);
    cairo_stroke(cr);
    cairo_move_to(cr, 3, 8);
    cairo_line_to(cr, 6, 8);
    cairo_line_to(cr, 8, 5);
    cairo_line_to(cr, 10, 11);
    cairo_line_to(cr, 12, 8);
    cairo_line_to(cr, 15, 8);
    // Cairo takes the colour when it strokes, and stroking empties the path, so a colour set after
    // the lines still applies to just these.
    cairo_set_source_rgb(cr, kMagenta[0], kMagenta[1], kMagenta[2]);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 15.5);
    cairo_line_to(cr, 12, 15.5);
    cairo_set_source_rgb(cr, kCyan[0], kCyan[1], kCyan[2]);
    cairo_stroke(cr);
  });
}

// 27 x 27 cells of 3 px on white: a corner mark in three corners and a fixed pseudo-random fill.
std::optional<std::vector<UINT8>> DrawFaqCodePng() {
  return DrawPng(kFaqCodeSize, kFaqCodeSize, [](cairo_t *cr) {
    constexpr int kCells = 27, kCell = kFaqCodeSize / kCells;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    auto inMark = [](int x, int y) {
      auto near = [](int v, int origin) { return v >= origin && v < origin + 8; };
      return (near(x, 0) && near(y, 0)) || (near(x, kCells - 8) && near(y, 0)) || (near(x, 0) && near(y, kCells - 8));
    };
    cairo_set_source_rgb(cr, 0, 0, 0);
    UINT32 seed = 0x2604u;
    for (int y = 0; y < kCells; ++y) {
      for (int x = 0; x < kCells; ++x) {
        // The seed starts from a constant and advances for mark cells too, so the pattern is the
        // same on every run. Bit 16 is taken because the lowest bit of such a generator merely
        // alternates.
        seed = seed * 1103515245u + 12345u;
        BOOLEAN dark = ((seed >> 16) & 1) != 0;
        if (inMark(x, y)) {
          const int mx = x >= kCells - 8 ? x - (kCells - 8) : x, my = y >= kCells - 8 ? y - (kCells - 8) : y;
          // Distance from the nearest edge of the 7 x 7 mark: 0 is the dark border, 1 the light
          // ring, 2 and 3 the dark 3 x 3 core. Cell (1, 3) gives 1 and stays light; (3, 3) gives 3
          // and is dark. Index 7, the eighth row or column, stays light.
          const int ring = mx < my ? (mx < 6 - my ? mx : 6 - my) : (my < 6 - mx ? my : 6 - mx);
          dark = mx < 7 && my < 7 && ring != 1;
        }
        if (dark) cairo_rectangle(cr, x * kCell, y * kCell, kCell, kCell);
      }
    }
    cairo_fill(cr);
  });
}

}  // namespace vexo::board
