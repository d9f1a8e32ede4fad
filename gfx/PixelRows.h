// Whole-pixel row operations on premultiplied ARGB8888 pixels, for the draws a canvas can do
// without a rasteriser: a solid fill and a copy of unscaled pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexo::gfx {

// A block of pixels: the first pixel and the distance between rows, in pixels.
struct PixelBlock {
  uint32_t *pixels = nullptr;
  size_t stride = 0;
};

void FillPixelRows(PixelBlock dst, int width, int height, uint32_t pixel);
void CopyPixelRows(PixelBlock dst, const uint32_t *src, size_t srcStride, int width, int height);

}  // namespace vexo::gfx
