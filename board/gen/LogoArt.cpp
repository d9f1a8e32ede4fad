/*
 * Renders the logo pixel by pixel into an RGB buffer and encodes such a buffer as BMP or JPEG.
 * DrawVexoLogo maps each pixel into a box measured in letter heights and asks OnLetters whether a
 * stroke covers it; V, E and X are tested by distance to line segments, O as a ring. Both encoders
 * only read the image and expect packed rows, top first.
 */
#include "board/gen/LogoArt.h"

#include "board/gen/JpegWriter.h"

#include <cmath>
#include <cstring>

namespace vexo::board {
namespace {

struct Segment {
  float x0, y0, x1, y1;
};

// Strokes of the four letters in a 4 x 1 box of unit cells (x from 0 to 4, y from 0 to 1).
constexpr Segment kStrokes[] = {
    {0.05f, 0.0f, 0.45f, 1.0f}, {0.45f, 1.0f, 0.85f, 0.0f},                                  // V
    {1.15f, 0.0f, 1.15f, 1.0f}, {1.15f, 0.0f, 1.85f, 0.0f}, {1.15f, 0.5f, 1.7f, 0.5f},
    {1.15f, 1.0f, 1.85f, 1.0f},                                                              // E
    {2.15f, 0.0f, 2.85f, 1.0f}, {2.85f, 0.0f, 2.15f, 1.0f},                                  // X
};

float DistanceToSegment(float px, float py, const Segment &s) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const float len2 = dx * dx + dy * dy;
  // Position of the nearest point along the segment, clamped to its ends, which rounds the stroke
  // ends. For the E's middle bar, x 1.15 to 1.7, a point at x 1.9 on its line gives 0.75 / 0.55,
  // about 1.36, clamped to 1: distance 0.2. A zero-length segment skips the division.
  float t = len2 == 0 ? 0 : ((px - s.x0) * dx + (py - s.y0) * dy) / len2;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const float cx = s.x0 + t * dx - px, cy = s.y0 + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

// Coverage of the letters at a point of the letter box; O is a ring.
bool OnLetters(float x, float y, float stroke) {
  for (const Segment &s : kStrokes) {
    if (DistanceToSegment(x, y, s) <= stroke) return true;
  }
  // Scaling by the radii 0.38 and 0.5 turns the O's ellipse into a unit circle; with stroke 0.09
  // the ring covers r from 0.856 to 1.144.
  const float ox = (x - 3.5f) / 0.38f, oy = (y - 0.5f) / 0.5f;
  const float r = std::sqrt(ox * ox + oy * oy);
  return r <= 1.0f + stroke * 1.6f && r >= 1.0f - stroke * 1.6f;
}

}  // namespace

RgbImage DrawVexoLogo(UINT32 width, UINT32 height) {
  RgbImage image{width, height, std::vector<UINT8>((size_t)width * height * 3)};
  const float boxW = width * 0.6f, boxH = boxW / 4.6f;
  const float left = (width - boxW) / 2, top = (height - boxH) / 2 - height * 0.05f;
  const float barTop = top + boxH * 1.35f, barBottom = barTop + boxH * 0.08f;
  for (UINT32 y = 0; y < height; ++y) {
    for (UINT32 x = 0; x < width; ++x) {
      UINT8 *p = &image.rgb[((size_t)y * width + x) * 3];
      // Dark blue field, a little lighter towards the middle.
      const float shade = 1.0f - std::fabs((float)y / height - 0.5f);
      p[0] = (UINT8)(10 + 14 * shade);
      p[1] = (UINT8)(18 + 20 * shade);
      p[2] = (UINT8)(40 + 40 * shade);
      // Both axes divide by the height, so the letters keep their proportions. The range test only
      // spares distant pixels the stroke search; no stroke reaches beyond it.
      const float lx = (x - left) / boxH, ly = (y - top) / boxH;
      if (lx >= -0.2f && lx <= 4.2f && ly >= -0.2f && ly <= 1.2f && OnLetters(lx, ly, 0.09f)) {
        p[0] = 235, p[1] = 240, p[2] = 250;
      } else if (y >= barTop && y < barBottom && x >= left && x < left + boxW) {
        const float t = (x - left) / boxW;  // cyan to magenta
        p[0] = (UINT8)(28 + 200 * t), p[1] = (UINT8)(236 - 160 * t), p[2] = (UINT8)(254 - 30 * t);
      }
    }
  }
  return image;
}

std::vector<UINT8> EncodeBmp24(const RgbImage &image) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16. The buffer
  // starts zeroed, which fills the padding and the header fields not set below.
  const UINT32 rowSize = (image.width * 3 + 3) & ~3u;
  const UINT32 dataSize = rowSize * image.height;
  std::vector<UINT8> out(54 + dataSize, 0);
  auto put16 = [&](size_t at, UINT16 v) { std::memcpy(&out[at], &v, 2); };
  auto put32 = [&](size_t at, UINT32 v) { std::memcpy(&out[at], &v, 4); };
  out[0] = 'B', out[1] = 'M';
  put32(2, (UINT32)out.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, image.width);
  put32(22, image.height);  // positive: bottom row first
  put16(26, 1);
  put16(28, 24);
  put32(34, dataSize);
  put32(38, 2835), put32(42, 2835);
  for (UINT32 y = 0; y < image.height; ++y) {
    const UINT8 *src = &image.rgb[(size_t)(image.height - 1 - y) * image.width * 3];
    UINT8 *dst = &out[54 + (size_t)y * rowSize];
    for (UINT32 x = 0; x < image.width; ++x) {
      dst[x * 3 + 0] = src[x * 3 + 2];
      dst[x * 3 + 1] = src[x * 3 + 1];
      dst[x * 3 + 2] = src[x * 3 + 0];
    }
  }
  return out;
}

std::optional<std::vector<UINT8>> EncodeJpeg(const RgbImage &image, int quality) {
  std::vector<UINT8> out;
  if (!EncodeJpegRgb(image.rgb.data(), image.width, image.height, quality, &out)) return std::nullopt;
  return out;
}

}  // namespace vexo::board
