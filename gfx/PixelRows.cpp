/*
 * Fills or copies a block row by row, stepping by stride so the pixels between width and stride
 * stay untouched.
 */
#include "gfx/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace vexo::gfx {

void FillPixelRows(PixelBlock dst, int width, int height, uint32_t pixel) {
  for (int y = 0; y < height; ++y) std::fill_n(dst.pixels + dst.stride * (size_t)y, width, pixel);
}

void CopyPixelRows(PixelBlock dst, const uint32_t *src, size_t srcStride, int width, int height) {
  // memmove allows source and destination to overlap within a row.
  for (int y = 0; y < height; ++y)
    std::memmove(dst.pixels + dst.stride * (size_t)y, src + srcStride * (size_t)y, (size_t)width * 4);
}

}  // namespace vexo::gfx
