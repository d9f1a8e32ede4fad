#include "board/gen/FanPageArt.h"

#include "board/gen/CairoShapes.h"

#include <cairo.h>

#include "board/gen/SurfacePng.h"

#include <cmath>
#include <functional>

namespace vexo::board {
namespace {

constexpr Rgb kCyan = {0x1c / 255.0, 0xec / 255.0, 0xfe / 255.0};
constexpr Rgb kMagenta = {0xe0 / 255.0, 0x3c / 255.0, 0xd8 / 255.0};
constexpr Rgb kNavy = {0x0b / 255.0, 0x15 / 255.0, 0x33 / 255.0};
constexpr Rgb kGrey = {0x72 / 255.0, 0x72 / 255.0, 0x71 / 255.0};
constexpr Rgb kWhite = {1, 1, 1};

// A cyan-to-magenta gradient across the width (this page's magenta).
void Accent(cairo_t *cr, double width, double alpha) { AccentSource(cr, 0, width, alpha, kCyan, kMagenta); }

// A curve point: a ring with a filled middle; hovered and focused glow brighter.
void Point(cairo_t *cr, Rgb fill, double glow) {
  if (glow > 0) {
    cairo_arc(cr, 10.5, 10.5, 10, 0, 2 * M_PI);
    Source(cr, fill, glow);
    cairo_fill(cr);
  }
  cairo_arc(cr, 10.5, 10.5, 6.5, 0, 2 * M_PI);
  Source(cr, fill);
  cairo_fill_preserve(cr);
  Source(cr, kWhite);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// A mode button: 0 normal (a faint frame), 1 focused (a deep fill in the accent's frame, so
// the cyan title stays readable), 2 hovered (a thin accent frame).
void ModeButton(cairo_t *cr, int look) {
  RoundRect(cr, 1.5, 1.5, 77, 44, 6);
  Source(cr, kNavy, look == 1 ? 1.0 : 0.6);
  cairo_fill_preserve(cr);
  if (look == 0) Source(cr, kGrey, 0.8);
  else Accent(cr, 80, 1.0);
  cairo_set_line_width(cr, look == 1 ? 3 : 1.5);
  cairo_stroke(cr);
}

// The PWM/DC switch: a pill with the knob over the chosen half; look 0 normal, 1 focused,
// 2 hovered, 3 hovered and focused, 4 greyed out.
void Switch(cairo_t *cr, bool dc, int look) {
  const bool greyed = look == 4, focused = look == 1 || look == 3, hovered = look == 2 || look == 3;
  RoundRect(cr, 1, 1, 186, 23, 11.5);
  Source(cr, kNavy, 0.9);
  cairo_fill_preserve(cr);
  if (greyed) Source(cr, kGrey);
  else if (focused) Accent(cr, 188, 1.0);
  else Source(cr, kCyan, hovered ? 0.9 : 0.5);
  cairo_set_line_width(cr, focused ? 2 : 1);
  cairo_stroke(cr);
  RoundRect(cr, dc ? 96 : 4, 4, 88, 17, 8.5);
  if (greyed) Source(cr, kGrey, 0.6);
  else Accent(cr, 188, hovered ? 0.95 : 0.75);
  cairo_fill(cr);
}

// The "Fan off" box: empty or ticked, with a brighter frame under the pointer.
void FanOffBox(cairo_t *cr, bool ticked, bool hovered) {
  RoundRect(cr, 1, 1, 16, 16, 3);
  Source(cr, kNavy);
  cairo_fill_preserve(cr);
  Source(cr, hovered ? kCyan : kWhite, hovered ? 1.0 : 0.8);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (!ticked) return;
  cairo_move_to(cr, 4.5, 9.5);
  cairo_line_to(cr, 7.5, 13);
  cairo_line_to(cr, 13.5, 5);
  Source(cr, kCyan);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
}

// The curve area: a 495 x 246 grid 10 px inside, lines every 10 degrees and 10 percent.
void CurveGrid(cairo_t *cr, bool active) {
  RoundRect(cr, 0.5, 0.5, 545, 288, 8);
  Source(cr, kNavy, active ? 0.85 : 0.5);
  cairo_fill_preserve(cr);
  Source(cr, active ? kCyan : kGrey, active ? 0.35 : 0.3);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const double left = 25, top = 20, w = 495, h = 246;
  for (int i = 0; i <= 10; ++i) {
    cairo_move_to(cr, left + w * i / 10 + 0.5, top);
    cairo_line_to(cr, left + w * i / 10 + 0.5, top + h);
    cairo_move_to(cr, left, top + h * i / 10 + 0.5);
    cairo_line_to(cr, left + w, top + h * i / 10 + 0.5);
  }
  Source(cr, active ? kWhite : kGrey, active ? 0.12 : 0.1);
  cairo_stroke(cr);
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, left, top + h);
  cairo_line_to(cr, left + w, top + h);
  Source(cr, active ? kWhite : kGrey, 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

}  // namespace

std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawFanPagePngs() {
  struct Picture {
    UINT16 id;
    int width, height;
    std::function<void(cairo_t *)> paint;
  };
  const Picture pictures[] = {
      {1027, 21, 21, [](cairo_t *cr) { Point(cr, kCyan, 0); }},       // normal
      {1028, 21, 21, [](cairo_t *cr) { Point(cr, kCyan, 0.35); }},    // hovered
      {1029, 21, 21, [](cairo_t *cr) { Point(cr, kMagenta, 0.35); }},  // focused
      {1031, 546, 289, [](cairo_t *cr) { CurveGrid(cr, true); }},
      {1032, 546, 289, [](cairo_t *cr) { CurveGrid(cr, false); }},
      {1033, 341, 15, [](cairo_t *cr) {
         RoundRect(cr, 0, 5, 341, 5, 2.5);
         Accent(cr, 341, 0.5);
         cairo_fill(cr);
       }},
      {1034, 80, 47, [](cairo_t *cr) { ModeButton(cr, 0); }},
      {1035, 80, 47, [](cairo_t *cr) { ModeButton(cr, 2); }},
      {1036, 80, 47, [](cairo_t *cr) { ModeButton(cr, 1); }},
      {1037, 128, 30, [](cairo_t *cr) {
         RoundRect(cr, 1, 1, 126, 28, 6);
         Source(cr, kCyan, 0.8);
         cairo_set_line_width(cr, 1);
         cairo_stroke(cr);
       }},
      {1038, 128, 30, [](cairo_t *cr) {
         RoundRect(cr, 1, 1, 126, 28, 6);
         Accent(cr, 128, 0.85);
         cairo_fill(cr);
       }},
      {768, 4, 390, [](cairo_t *cr) {
         cairo_pattern_t *p = cairo_pattern_create_linear(0, 0, 0, 390);
         cairo_pattern_add_color_stop_rgba(p, 0, kCyan.r, kCyan.g, kCyan.b, 0);
         cairo_pattern_add_color_stop_rgba(p, 0.5, kCyan.r, kCyan.g, kCyan.b, 0.8);
         cairo_pattern_add_color_stop_rgba(p, 1, kMagenta.r, kMagenta.g, kMagenta.b, 0);
         cairo_set_source(cr, p);
         cairo_pattern_destroy(p);
         cairo_rectangle(cr, 1, 0, 2, 390);
         cairo_fill(cr);
       }},
      {273, 18, 18, [](cairo_t *cr) { FanOffBox(cr, true, false); }},
      {274, 18, 18, [](cairo_t *cr) { FanOffBox(cr, true, true); }},
      {275, 18, 18, [](cairo_t *cr) { FanOffBox(cr, false, false); }},
      {276, 18, 18, [](cairo_t *cr) { FanOffBox(cr, false, true); }},
  };
  std::vector<std::pair<UINT16, std::vector<UINT8>>> out;
  for (const Picture &picture : pictures) {
    std::optional<std::vector<UINT8>> png = DrawPng(picture.width, picture.height, picture.paint);
    if (!png) return std::nullopt;
    out.emplace_back(picture.id, std::move(*png));
  }
  // The switch: the switch shows the second image of each pair while it is off (PWM), so
  // 256-260 show DC chosen and 261-265 PWM, each normal, focused, hovered, hovered and
  // focused, greyed out.
  for (int dc = 0; dc < 2; ++dc) {
    for (int look = 0; look < 5; ++look) {
      std::optional<std::vector<UINT8>> png = DrawPng(188, 25, [&](cairo_t *cr) { Switch(cr, dc != 0, look); });
      if (!png) return std::nullopt;
      out.emplace_back((UINT16)(256 + (dc != 0 ? 0 : 5) + look), std::move(*png));
    }
  }
  return out;
}

}  // namespace vexo::board
