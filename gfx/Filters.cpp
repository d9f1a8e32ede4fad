/*
 * Blurs premultiplied pixels in place and recolours pixels through a 4x5 matrix. A blur runs three
 * box passes, each over the rows and then the columns, so one pass feeds the next. Styles other
 * than Normal then combine the result with a copy of the unblurred pixels. Strides count pixels,
 * not bytes.
 */
#include "gfx/Filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexo::gfx {

namespace {

// Box widths of three passes whose combination approximates a Gaussian of the deviation.
std::array<int, 3> BoxesForGauss(float sigma) {
  // Widths stay odd so that a box centres on its pixel. For sigma 2, ideal is about 4.12, so wl is
  // 3 and wu 5; mIdeal is 1.5, m rounds to 2, and the passes are 3, 3 and 5.
  const int n = 3;
  float ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = (int)std::floor(ideal);
  if (wl % 2 == 0) --wl;
  int wu = wl + 2;
  float mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
  int m = (int)std::lround(mIdeal);
  std::array<int, 3> sizes{};
  for (int i = 0; i < n; ++i) sizes[i] = std::max(1, i < m ? wl : wu);
  return sizes;
}

// One box pass over a line of 4-channel values read from src at the step, written packed to dst.
void BoxLine(const uint32_t *src, uint32_t *dst, int count, ptrdiff_t step, int box) {
  // A running sum makes the cost per pixel independent of the box width. Pixels beyond the ends
  // count as transparent, so edges fade. dst must not overlap src, because pixels behind the
  // current one are read again when they leave the window.
  int r = box / 2;
  uint32_t sum[4] = {0, 0, 0, 0};
  auto at = [&](int i) -> uint32_t { return (i < 0 || i >= count) ? 0u : src[i * step]; };
  for (int i = -r; i <= r; ++i) {
    uint32_t p = at(i);
    for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xFF;
  }
  uint32_t div = (uint32_t)(2 * r + 1);
  for (int i = 0; i < count; ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= ((sum[c] + div / 2) / div) << (c * 8);
    dst[i] = out;
    uint32_t add = at(i + r + 1), sub = at(i - r);
    for (int c = 0; c < 4; ++c) sum[c] = sum[c] + ((add >> (c * 8)) & 0xFF) - ((sub >> (c * 8)) & 0xFF);
  }
}

uint32_t ScalePixel(uint32_t p, uint32_t a) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= MulDiv255((p >> (c * 8)) & 0xFF, a) << (c * 8);
  return out;
}

}  // namespace

// Callers grow the drawn area by this much on each side so the blur has room to spread.
int BlurMaskFilter::Margin() const { return radius > 0 ? (int)std::ceil(3 * Sigma()) + 1 : 0; }

void ApplyBlur(uint32_t *pixels, int width, int height, size_t stride, const BlurMaskFilter &filter) {
  if (!pixels || width <= 0 || height <= 0 || !(filter.radius > 0)) return;
  std::vector<uint32_t> original;
  // The passes overwrite the pixels, so the other styles need the sharp shape saved first, packed
  // without stride padding.
  if (filter.style != BlurStyle::Normal) {
    original.resize((size_t)width * height);
    for (int y = 0; y < height; ++y) std::copy_n(pixels + y * stride, width, original.begin() + (size_t)y * width);
  }
  std::vector<uint32_t> line(std::max(width, height));
  for (int box : BoxesForGauss(filter.Sigma())) {
    for (int y = 0; y < height; ++y) {
      uint32_t *row = pixels + y * stride;
      BoxLine(row, line.data(), width, 1, box);
      std::copy_n(line.data(), width, row);
    }
    for (int x = 0; x < width; ++x) {
      BoxLine(pixels + x, line.data(), height, (ptrdiff_t)stride, box);
      for (int y = 0; y < height; ++y) pixels[y * stride + x] = line[y];
    }
  }
  if (filter.style == BlurStyle::Normal) return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t &b = pixels[y * stride + x];
      uint32_t o = original[(size_t)y * width + x];
      uint32_t oa = o >> 24;
      switch (filter.style) {
        case BlurStyle::Solid: {  // the shape over its blur
          uint32_t under = ScalePixel(b, 255 - oa), out = 0;
          // Rounding can push a sum past 255; the cap stops it carrying into the next channel.
          for (int c = 0; c < 4; ++c)
            out |= std::min(255u, ((o >> (c * 8)) & 0xFF) + ((under >> (c * 8)) & 0xFF)) << (c * 8);
          b = out;
          break;
        }
        case BlurStyle::Outer: b = ScalePixel(b, 255 - oa); break;
        case BlurStyle::Inner: b = ScalePixel(b, oa); break;
        case BlurStyle::Normal: break;
      }
    }
  }
}

ColorMatrix ColorMatrix::Saturation(float s) {
  // The weights add up to 1, so greys keep their value: s = 0 gives grey, s = 1 leaves colours
  // unchanged.
  const float r = 0.213f, g = 0.715f, b = 0.072f;
  ColorMatrix cm;
  cm.m = {r + (1 - r) * s, g - g * s, b - b * s, 0, 0,
          r - r * s, g + (1 - g) * s, b - b * s, 0, 0,
          r - r * s, g - g * s, b + (1 - b) * s, 0, 0,
          0, 0, 0, 1, 0};
  return cm;
}

ColorMatrix ColorMatrix::Scale(float r, float g, float b, float a) {
  ColorMatrix cm;
  cm.m = {r, 0, 0, 0, 0, 0, g, 0, 0, 0, 0, 0, b, 0, 0, 0, 0, 0, a, 0};
  return cm;
}

Color ColorMatrix::Apply(Color c) const {
  float in[4] = {(float)ColorR(c), (float)ColorG(c), (float)ColorB(c), (float)ColorA(c)};
  uint32_t out[4];
  for (int row = 0; row < 4; ++row) {
    const float *k = &m[row * 5];
    // The fifth column is an offset on the 0 to 255 scale.
    float v = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4];
    out[row] = (uint32_t)std::clamp((int)std::lround(v), 0, 255);
  }
  return ColorArgb(out[3], out[0], out[1], out[2]);
}

void ApplyColorMatrix(uint32_t *pixels, int width, int height, size_t stride, const ColorMatrix &matrix) {
  if (!pixels) return;
  for (int y = 0; y < height; ++y) {
    uint32_t *row = pixels + y * stride;
    // The matrix expects unpremultiplied channels. A fully transparent pixel enters as 0, so only
    // offsets can change it.
    for (int x = 0; x < width; ++x) row[x] = Premultiply(matrix.Apply(Unpremultiply(row[x])));
  }
}

}  // namespace vexo::gfx
