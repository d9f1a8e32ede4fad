/*
 * Paints seven buttons in three looks each and returns them with consecutive ids.
 * DrawStartPagePngs goes through its table of icons and picks the large or small button for each;
 * the button routine paints ground and frame first, then calls the icon on top with the button's
 * centre and a scale. Icons draw in white and start from an empty path, since the frame's stroke
 * clears it. One failed picture discards the whole set.
 */
#include "board/gen/StartArt.h"

#include <cairo.h>

#include <cmath>

#include "board/gen/CairoShapes.h"
#include "board/gen/SurfacePng.h"

namespace vexo::board {
namespace {

constexpr Rgb kPanel = {0x13 / 255.0, 0x24 / 255.0, 0x4a / 255.0};

using Icon = void (*)(cairo_t *cr, double cx, double cy, double unit);

// Also replaces the source, so an icon drawn after an accented frame turns white.
void Pen(cairo_t *cr, double width) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A gear of twelve teeth with a hole.
void Gear(cairo_t *cr, double cx, double cy, double u) {
  constexpr int kTeeth = 12;
  cairo_new_path(cr);
  for (int i = 0; i < kTeeth * 2; ++i) {
    // The 24 arcs span 15 degrees each, even ones at radius 26 as teeth, odd ones at 20 as gaps:
    // arc 0 runs from -7.5 to 7.5 degrees, arc 1 on to 22.5. cairo_arc links each start to the
    // previous end with a straight line, which forms the flanks.
    const double a0 = (i - 0.5) * M_PI / kTeeth, a1 = (i + 0.5) * M_PI / kTeeth;
    const double r = (i % 2 == 0) ? 26 * u : 20 * u;
    cairo_arc(cr, cx, cy, r, a0, a1);
  }
  cairo_close_path(cr);
  // A new sub-path keeps the rim from being joined to the hole. The hole runs the opposite way
  // round, so cairo's default winding rule leaves it unfilled.
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx, cy, 9 * u, 2 * M_PI, 0);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
}

// A door frame with an arrow leaving it.
void Leave(cairo_t *cr, double cx, double cy, double u) {
  Pen(cr, 4 * u);
  cairo_move_to(cr, cx - 2 * u, cy - 25 * u);
  cairo_line_to(cr, cx - 28 * u, cy - 25 * u);
  cairo_line_to(cr, cx - 28 * u, cy + 25 * u);
  cairo_line_to(cr, cx - 2 * u, cy + 25 * u);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 14 * u, cy);
  cairo_line_to(cr, cx + 30 * u, cy);
  cairo_move_to(cr, cx + 18 * u, cy - 12 * u);
  cairo_line_to(cr, cx + 30 * u, cy);
  cairo_line_to(cr, cx + 18 * u, cy + 12 * u);
  cairo_stroke(cr);
}

// A terminal window with a prompt.
void Shell(cairo_t *cr, double cx, double cy, double u) {
  Pen(cr, 3.5 * u);
  RoundRect(cr, cx - 36 * u, cy - 26 * u, 72 * u, 52 * u, 6 * u);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 24 * u, cy - 10 * u);
  cairo_line_to(cr, cx - 12 * u, cy);
  cairo_line_to(cr, cx - 24 * u, cy + 10 * u);
  cairo_move_to(cr, cx - 4 * u, cy + 12 * u);
  cairo_line_to(cr, cx + 16 * u, cy + 12 * u);
  cairo_stroke(cr);
}

// Three bars beside an arrow pointing both ways: an order to rearrange.
void Order(cairo_t *cr, double cx, double cy, double u) {
  Pen(cr, 6 * u);
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, cx - 30 * u, cy + i * 17 * u);
    cairo_line_to(cr, cx + 10 * u, cy + i * 17 * u);
  }
  // The line width counts at the stroke, so the thick bars must be stroked before the thinner pen
  // is set.
  cairo_stroke(cr);
  Pen(cr, 3.5 * u);
  cairo_move_to(cr, cx + 26 * u, cy - 24 * u);
  cairo_line_to(cr, cx + 26 * u, cy + 24 * u);
  // s is -1 for the upper head and 1 for the lower; each tip lies on the shaft's end at 24, its
  // wings 8 units nearer the middle.
  for (int s = -1; s <= 1; s += 2) {
    cairo_move_to(cr, cx + 18 * u, cy + s * 16 * u);
    cairo_line_to(cr, cx + 26 * u, cy + s * 24 * u);
    cairo_line_to(cr, cx + 34 * u, cy + s * 16 * u);
  }
  cairo_stroke(cr);
}

// A disc with its hub and a start mark: boot this device now.
void Disc(cairo_t *cr, double cx, double cy, double u) {
  Pen(cr, 4 * u);
  cairo_arc(cr, cx - 6 * u, cy, 25 * u, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, cx - 6 * u, cy, 6 * u, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, cx + 20 * u, cy + 6 * u);
  cairo_line_to(cr, cx + 38 * u, cy + 17 * u);
  cairo_line_to(cr, cx + 20 * u, cy + 28 * u);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A check mark: keep this order.
void Check(cairo_t *cr, double cx, double cy, double u) {
  Pen(cr, 4 * u);
  cairo_move_to(cr, cx - 10 * u, cy + 1 * u);
  cairo_line_to(cr, cx - 3 * u, cy + 8 * u);
  cairo_line_to(cr, cx + 11 * u, cy - 8 * u);
  cairo_stroke(cr);
}

// An arrow pointing back.
void Back(cairo_t *cr, double cx, double cy, double u) {
  Pen(cr, 4 * u);
  cairo_move_to(cr, cx + 11 * u, cy);
  cairo_line_to(cr, cx - 10 * u, cy);
  cairo_move_to(cr, cx - 2 * u, cy - 9 * u);
  cairo_line_to(cr, cx - 11 * u, cy);
  cairo_line_to(cr, cx - 2 * u, cy + 9 * u);
  cairo_stroke(cr);
}

enum class Look { Normal, Lit, Hover };

// A raised panel with a thin accent frame; lit, the panel takes the accent and the frame glows;
// under the pointer, the panel brightens and the frame is drawn in full.
std::optional<std::vector<UINT8>> DrawStartButton(Icon icon, Look look) {
  const bool lit = look == Look::Lit;
  const double w = kStartButtonWidth, h = kStartButtonHeight;
  return DrawPng(kStartButtonWidth, kStartButtonHeight, [&](cairo_t *cr) {
    // The inset of 2 leaves room for the widest frame, 3 when lit, which reaches 1.5 beyond the
    // path.
    RoundRect(cr, 2, 2, w - 4, h - 4, 14);
    cairo_set_source_rgb(cr, kPanel.r, kPanel.g, kPanel.b);
    cairo_fill_preserve(cr);
    if (lit) {
      AccentSource(cr, 0, w, 0.45);
      cairo_fill_preserve(cr);
    } else if (look == Look::Hover) {
      cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
      cairo_fill_preserve(cr);
    }
    AccentSource(cr, 0, w, look == Look::Normal ? 0.55 : 1.0);
    cairo_set_line_width(cr, lit ? 3 : look == Look::Hover ? 2 : 1.5);
    cairo_stroke(cr);
    icon(cr, w / 2, h / 2, 1.0);
  });
}

// A ring in the accent around the icon; lit, the ring is filled, under the pointer faintly.
std::optional<std::vector<UINT8>> DrawSmallButton(Icon icon, Look look) {
  const double c = kSmallButtonSize / 2.0;
  return DrawPng(kSmallButtonSize, kSmallButtonSize, [&](cairo_t *cr) {
    // Radius 21 with a 2.5 line ends at 22.25 of 24, inside the picture. Check and Back reach less
    // than 16 units and fit within the ring; the other icons are too wide for it at this scale.
    cairo_arc(cr, c, c, c - 3, 0, 2 * M_PI);
    if (look != Look::Normal) {
      AccentSource(cr, 0, kSmallButtonSize, look == Look::Lit ? 0.6 : 0.25);
      cairo_fill_preserve(cr);
    }
    AccentSource(cr, 0, kSmallButtonSize, 1.0);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    icon(cr, c, c, 1.0);
  });
}

}  // namespace

std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawStartPagePngs() {
  const struct {
    Icon icon;
    bool small;
  } pictures[] = {{Gear, false}, {Leave, false}, {Shell, false}, {Order, false},
                  {Disc, false}, {Check, true},  {Back, true}};
  std::vector<std::pair<UINT16, std::vector<UINT8>>> out;
  // The id works out as 2610 + 3 * row + look: Shell, row 2, lit as look 1, gets 2617. Inserting
  // or reordering rows renumbers the pictures behind them, so a new one belongs at the end.
  UINT16 id = kStartArtFirstId;
  for (const auto &picture : pictures) {
    for (Look look : {Look::Normal, Look::Lit, Look::Hover}) {
      std::optional<std::vector<UINT8>> png =
          picture.small ? DrawSmallButton(picture.icon, look) : DrawStartButton(picture.icon, look);
      if (!png) return std::nullopt;
      out.emplace_back(id++, std::move(*png));
    }
  }
  return out;
}

}  // namespace vexo::board
