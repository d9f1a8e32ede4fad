// Colours: 32-bit ARGB values (unpremultiplied) and the premultiplied pixels of a bitmap,
// whose bytes in memory are B, G, R, A (a little-endian 0xAARRGGBB word).
#pragma once

#include <cstdint>

namespace vexo::gfx {

using Color = uint32_t;   // 0xAARRGGBB, not premultiplied
using PmColor = uint32_t; // 0xAARRGGBB, premultiplied (bitmap pixel)

constexpr Color ColorArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32_t ColorA(Color c) { return c >> 24; }
constexpr uint32_t ColorR(Color c) { return (c >> 16) & 0xFF; }
constexpr uint32_t ColorG(Color c) { return (c >> 8) & 0xFF; }
constexpr uint32_t ColorB(Color c) { return c & 0xFF; }
constexpr Color ColorWithAlpha(Color c, uint32_t a) { return (c & 0x00FFFFFF) | (a << 24); }

// x * a / 255, rounded.
constexpr uint32_t MulDiv255(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

constexpr PmColor Premultiply(Color c) {
  uint32_t a = ColorA(c);
  return ColorArgb(a, MulDiv255(ColorR(c), a), MulDiv255(ColorG(c), a), MulDiv255(ColorB(c), a));
}

constexpr Color Unpremultiply(PmColor p) {
  uint32_t a = ColorA(p);
  if (a == 0) return 0;
  if (a == 255) return p;
  auto un = [a](uint32_t v) { uint32_t r = (v * 255 + a / 2) / a; return r > 255 ? 255u : r; };
  return ColorArgb(a, un(ColorR(p)), un(ColorG(p)), un(ColorB(p)));
}

}  // namespace vexo::gfx
