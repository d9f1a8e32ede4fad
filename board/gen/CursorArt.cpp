/*
 * Draws the two pointer images by handing an outline function, and for the hand a second one for
 * inner lines, to one shared painter. The painter replays the outline for each layer, from the
 * back to the front, onto a transparent surface and returns it as PNG bytes. An encoding that
 * yields nothing is passed on to the caller.
 */
#include "board/gen/CursorArt.h"

#include "board/gen/CairoShapes.h"

#include <cairo.h>

#include "board/gen/SurfacePng.h"

#include <cmath>
#include <functional>

namespace vexo::board {
namespace {

// The logo's navy and the shadow's darkness.
constexpr double kOutline[3] = {0x0b / 255.0, 0x15 / 255.0, 0x30 / 255.0};
constexpr double kShadowAlpha = 0.35;

// Draws the shape's path three times: a shadow offset down and right, the outline, the body;
// then the inner lines, in the outline's colour.
std::optional<std::vector<UINT8>> DrawCursor(const std::function<void(cairo_t *)> &shape, double outlineWidth,
                                             const std::function<void(cairo_t *)> &innerLines = nullptr) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCursorSize, kCursorSize);
  cairo_t *cr = cairo_create(surface);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  // The wider stroke lets the shadow reach half a pixel further than the outline. The restore
  // takes back the 1.5 pixel shift, so the next layers sit at the shape's own place.
  cairo_save(cr);
  cairo_translate(cr, 1.5, 1.5);
  shape(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, kShadowAlpha);
  cairo_set_line_width(cr, outlineWidth + 1.0);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_restore(cr);

  shape(cr);
  cairo_set_source_rgb(cr, kOutline[0], kOutline[1], kOutline[2]);
  cairo_set_line_width(cr, outlineWidth);
  cairo_stroke(cr);
  // Filling after the stroke hides its inner half: of a 2.0 outline, 1 pixel stays visible outside
  // the body. It also hides the edges where the hand's overlapping parts cross, leaving one
  // silhouette.
  shape(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  if (innerLines) {
    cairo_new_path(cr);
    innerLines(cr);
    cairo_set_source_rgb(cr, kOutline[0], kOutline[1], kOutline[2]);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }

  std::optional<std::vector<UINT8>> png = EncodeSurfacePng(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

std::optional<std::vector<UINT8>> DrawArrowCursorPng() {
  return DrawCursor(
      [](cairo_t *cr) {
        cairo_new_path(cr);
        // The tip lies at the centre of pixel 3, 2, the hot spot, so the two must move together.
        cairo_move_to(cr, 3.5, 2.5);
        cairo_line_to(cr, 3.5, 24.5);
        cairo_line_to(cr, 8.8, 19.6);
        cairo_line_to(cr, 12.6, 28.0);
        cairo_line_to(cr, 16.2, 26.4);
        cairo_line_to(cr, 12.5, 18.2);
        cairo_line_to(cr, 19.5, 18.2);
        cairo_close_path(cr);
      },
      2.0);
}

std::optional<std::vector<UINT8>> DrawHandCursorPng() {
  return DrawCursor(
      [](cairo_t *cr) {
        cairo_new_path(cr);
        RoundRect(cr, 11.0, 2.0, 5.0, 17.0, 2.5);   // index finger
        RoundRect(cr, 15.5, 10.0, 4.5, 9.0, 2.2);   // middle finger
        RoundRect(cr, 19.5, 11.0, 4.5, 8.5, 2.2);   // ring finger
        RoundRect(cr, 23.5, 12.5, 4.0, 8.0, 2.0);   // little finger
        RoundRect(cr, 11.0, 15.0, 16.5, 13.5, 4.0);  // palm
        cairo_save(cr);                             // thumb, leaning out to the left
        // Points are transformed as they are added, and the path is not part of the saved state,
        // so the restore undoes the turn but keeps the thumb.
        cairo_translate(cr, 11.5, 21.5);
        cairo_rotate(cr, -0.7);
        RoundRect(cr, -9.0, -2.5, 10.0, 5.0, 2.5);
        cairo_restore(cr);
      },
      2.0,
      [](cairo_t *cr) {  // the gaps between the fingers
        // Each line runs midway through the overlap of two fingers: the index finger ends at 16.0
        // and the middle finger begins at 15.5, giving 15.75.
        cairo_move_to(cr, 15.75, 12.5);
        cairo_line_to(cr, 15.75, 18.0);
        cairo_move_to(cr, 19.75, 13.5);
        cairo_line_to(cr, 19.75, 18.0);
        cairo_move_to(cr, 23.75, 15.0);
        cairo_line_to(cr, 23.75, 18.5);
      });
}

}  // namespace vexo::board
