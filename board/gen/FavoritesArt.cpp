#include "board/gen/FavoritesArt.h"

#include <cairo.h>

#include <cmath>

#include "board/gen/CairoShapes.h"
#include "board/gen/FrameArt.h"
#include "board/gen/SurfacePng.h"

namespace vexo::board {
namespace {

constexpr Rgb kCyan = kArtCyanRgb;
constexpr Rgb kNavy = {0x0b / 255.0, 0x15 / 255.0, 0x33 / 255.0};
constexpr Rgb kPanel = {0x14 / 255.0, 0x22 / 255.0, 0x4a / 255.0};
constexpr Rgb kWhite = {1, 1, 1};

// The three columns (menus, tree with its bar, favourites with the help), on the 1024 x 649
// ground that starts 54 px down the screen.
struct Column {
  double x, y, w, h;
};
constexpr Column kColumns[] = {{15, 54, 127, 550}, {143, 54, 469, 572}, {624, 54, 382, 357}};
constexpr Column kHelpBox = {624, 407, 382, 159};

std::optional<std::vector<UINT8>> DrawGround() {
  return DrawPng(1024, 649, [](cairo_t *cr) {
    Source(cr, kNavy, 0.96);
    RoundRect(cr, 6, 0, 1012, 649, 10);
    cairo_fill(cr);
    for (const Column &c : kColumns) {
      Source(cr, kPanel);
      RoundRect(cr, c.x, c.y, c.w, c.h, 6);
      cairo_fill(cr);
    }
    Source(cr, kPanel, 0.6);
    RoundRect(cr, kHelpBox.x, kHelpBox.y, kHelpBox.w, kHelpBox.h, 6);
    cairo_fill(cr);
  });
}

// Over the ground: an accent line under each heading and the frame of each column.
std::optional<std::vector<UINT8>> DrawLines() {
  return DrawPng(1024, 768, [](cairo_t *cr) {
    cairo_set_line_width(cr, 2);
    for (const double x : {14.0, 624.0}) {
      AccentSource(cr, x, x + 380, 1.0);
      cairo_move_to(cr, x, 104);
      cairo_line_to(cr, x + 380, 104);
      cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 1);
    for (const Column &c : kColumns) {
      Source(cr, kCyan, 0.35);
      RoundRect(cr, c.x + 0.5, c.y + 54.5, c.w - 1, c.h - 1, 6);
      cairo_stroke(cr);
    }
  });
}

// A triangle pointing down (expanded) or right (collapsed), or a dot, 12 x 12.
std::optional<std::vector<UINT8>> DrawExpander(int kind) {
  return DrawPng(12, 12, [kind](cairo_t *cr) {
    Source(cr, kCyan);
    if (kind == 0) {
      cairo_move_to(cr, 2, 4);
      cairo_line_to(cr, 10, 4);
      cairo_line_to(cr, 6, 9);
    } else if (kind == 1) {
      cairo_move_to(cr, 4, 2);
      cairo_line_to(cr, 9, 6);
      cairo_line_to(cr, 4, 10);
    } else {
      cairo_arc(cr, 6, 6, 2, 0, 2 * M_PI);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

// A plus (add) or a cross (remove), 10 x 10, white or in the accent.
std::optional<std::vector<UINT8>> DrawMark(bool cross, bool accent) {
  return DrawPng(10, 10, [cross, accent](cairo_t *cr) {
    Source(cr, accent ? kCyan : kWhite);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (cross) {
      cairo_move_to(cr, 2, 2);
      cairo_line_to(cr, 8, 8);
      cairo_move_to(cr, 8, 2);
      cairo_line_to(cr, 2, 8);
    } else {
      cairo_move_to(cr, 5, 1);
      cairo_line_to(cr, 5, 9);
      cairo_move_to(cr, 1, 5);
      cairo_line_to(cr, 9, 5);
    }
    cairo_stroke(cr);
  });
}

enum class BarIcon { PageUp, PageDown, ExpandAll, CollapseAll };

// A 24 x 24 bar button: a round frame (white at rest, the accent when hovered, filled when
// focused) around two chevrons (page up, page down) or a plus or minus (expand, collapse all).
std::optional<std::vector<UINT8>> DrawBarButton(BarIcon icon, int look) {
  return DrawPng(24, 24, [icon, look](cairo_t *cr) {
    RoundRect(cr, 1, 1, 22, 22, 5);
    if (look == 2) {
      AccentSource(cr, 0, 24, 0.8);
      cairo_fill_preserve(cr);
    }
    if (look == 0) Source(cr, kWhite, 0.7);
    else AccentSource(cr, 0, 24, 1.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Source(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (icon) {
      case BarIcon::PageUp:
      case BarIcon::PageDown: {
        const double d = icon == BarIcon::PageUp ? -1 : 1;
        for (const double y : {9.0, 14.0}) {
          cairo_move_to(cr, 7, y - 2 * d + (d > 0 ? 0 : 2));
          cairo_line_to(cr, 12, y + 2 * d + (d > 0 ? 0 : 2));
          cairo_line_to(cr, 17, y - 2 * d + (d > 0 ? 0 : 2));
        }
        break;
      }
      case BarIcon::ExpandAll:
        cairo_move_to(cr, 12, 7);
        cairo_line_to(cr, 12, 17);
        [[fallthrough]];
      case BarIcon::CollapseAll:
        cairo_move_to(cr, 7, 12);
        cairo_line_to(cr, 17, 12);
        break;
    }
    cairo_stroke(cr);
  });
}

}  // namespace

std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> DrawFavoritesPngs() {
  std::vector<std::pair<UINT16, std::optional<std::vector<UINT8>>>> drawn = {
      {1288, DrawGround()},
      {515, DrawLines()},
      {6, DrawHelpIconPng()},
      {512, DrawExpander(0)},
      {513, DrawExpander(1)},
      {514, DrawExpander(2)},
      {540, DrawMark(false, false)},
      {541, DrawMark(false, true)},
      {542, DrawMark(true, false)},
      {543, DrawMark(true, true)},
  };
  const struct {
    UINT16 FirstId;
    BarIcon Icon;
  } bar[] = {{522, BarIcon::ExpandAll}, {525, BarIcon::CollapseAll}, {528, BarIcon::PageDown}, {531, BarIcon::PageUp}};
  // Each button's normal, hovered and focused look.
  for (const auto &button : bar) {
    for (int look = 0; look < 3; ++look) drawn.push_back({(UINT16)(button.FirstId + look), DrawBarButton(button.Icon, look)});
  }
  std::vector<std::pair<UINT16, std::vector<UINT8>>> out;
  for (auto &[id, png] : drawn) {
    if (!png) return std::nullopt;
    out.push_back({id, std::move(*png)});
  }
  return out;
}

}  // namespace vexo::board
