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
// A new transparent ARGB surface of the size, painted by Paint, as a PNG file.
std::optional<std::vector<UINT8>> DrawPng(int Width, int Height, const std::function<void(cairo_t *)> &Paint);

}  // namespace vexo::board
