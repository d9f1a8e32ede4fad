// A cairo image surface as PNG bytes, for the pictures the board generator draws.
#pragma once

#include <uefi/Uefi.h>

#include <cairo.h>

#include <functional>
#include <optional>
#include <vector>

namespace vexo::board {

// The surface's pixels as a PNG file; nothing when cairo cannot write it.
std::optional<std::vector<UINT8>> EncodeSurfacePng(cairo_surface_t *surface);

// A width x height ARGB picture painted by the routine, as a PNG file.
std::optional<std::vector<UINT8>> DrawSurfacePng(int width, int height, const std::function<void(cairo_t *)> &paint);

}  // namespace vexo::board
