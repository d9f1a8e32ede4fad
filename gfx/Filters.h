// Effects applied over pixel buffers: the blur mask filter in its four styles and the
// colour-matrix filter.
#pragma once

#include "gfx/Color.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexo::gfx {

// Normal blurs the shape; Solid keeps the shape and blurs outside it; Outer draws only the
// blur outside the shape; Inner only the blur inside it.
enum class BlurStyle { Normal = 0, Solid = 1, Outer = 2, Inner = 3 };

struct BlurMaskFilter {
  BlurStyle style = BlurStyle::Normal;
  float radius = 0;  // no blur at 0 or less

  // The Gaussian deviation a blur radius stands for, and the margin the blur spreads over.
  float Sigma() const { return radius > 0 ? radius * 0.57735f + 0.5f : 0; }
  int Margin() const;
};

// Blurs premultiplied pixels (width x height, stride in pixels) in place by three box passes
// per axis, then combines the blur with the unblurred pixels by the style.
void ApplyBlur(uint32_t *pixels, int width, int height, size_t stride, const BlurMaskFilter &filter);

// A 4 x 5 matrix over unpremultiplied R, G, B, A: each output row is
// m[0]*R + m[1]*G + m[2]*B + m[3]*A + m[4] (the offset in 0..255 units).
struct ColorMatrix {
  std::array<float, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

  static ColorMatrix Saturation(float s);
  static ColorMatrix Scale(float r, float g, float b, float a);
  Color Apply(Color c) const;
};

void ApplyColorMatrix(uint32_t *pixels, int width, int height, size_t stride, const ColorMatrix &matrix);

}  // namespace vexo::gfx
