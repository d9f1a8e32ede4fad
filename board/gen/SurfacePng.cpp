/*
 * Paints on a cairo image surface and collects its PNG stream in a byte vector; if cairo cannot
 * create the surface, its error carries through to the write, which then yields nullopt.
 */
#include "board/gen/SurfacePng.h"

namespace vexo::board {
namespace {

// Cairo calls this once per chunk, in file order, so appending is enough.
cairo_status_t AppendPng(void *closure, const unsigned char *data, unsigned int length) {
  auto *out = static_cast<std::vector<UINT8> *>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<std::vector<UINT8>> EncodeSurfacePng(cairo_surface_t *surface) {
  std::vector<UINT8> png;
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS || png.empty()) {
    return std::nullopt;
  }
  return png;
}

std::optional<std::vector<UINT8>> DrawSurfacePng(int width, int height, const std::function<void(cairo_t *)> &paint) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t *cr = cairo_create(surface);
  paint(cr);
  // Encoded before the release below, as the pixels go with the surface's last reference.
  std::optional<std::vector<UINT8>> png = EncodeSurfacePng(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace vexo::board
