/*
 * Draws the badge by testing the centre of each pixel, first against the rounded tile and then
 * against the two strokes of the mark. Each pixel gets one flat colour without blending, and those
 * outside the tile keep the black of the zeroed buffer.
 */
#include "board/driver/BadgeArt.h"

#include <algorithm>
#include <cmath>

namespace vexo::board {
namespace {

constexpr float kCornerRadius = 8.0f;
constexpr float kMarkHalfWidth = 2.6f;
// The check mark's two strokes, in pixels of the tile.
constexpr float kMark[3][2] = {{24.0f, 20.0f}, {32.0f, 28.0f}, {48.0f, 11.0f}};

float DistanceToSegment(float px, float py, const float *a, const float *b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  // The clamp holds the nearest point on the segment, which gives the strokes round ends. The two
  // end points must differ, or this divides by zero.
  const float t = std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(a[0] + t * dx - px, a[1] + t * dy - py);
}

bool InsideRoundedTile(float x, float y) {
  // The distance is taken to the nearest point of the tile shrunk by the radius. The corner pixel
  // (0.5, 0.5) is measured from (8, 8), about 10.6 away, and so falls outside.
  const float cx = std::clamp(x, kCornerRadius, kBadgeWidth - kCornerRadius);
  const float cy = std::clamp(y, kCornerRadius, kBadgeHeight - kCornerRadius);
  return std::hypot(x - cx, y - cy) <= kCornerRadius;
}

}  // namespace

RgbImage DrawBadge() {
  RgbImage image{kBadgeWidth, kBadgeHeight, std::vector<UINT8>((size_t)kBadgeWidth * kBadgeHeight * 3, 0)};
  for (UINT32 y = 0; y < kBadgeHeight; ++y) {
    for (UINT32 x = 0; x < kBadgeWidth; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      if (!InsideRoundedTile(px, py)) continue;
      const bool mark = DistanceToSegment(px, py, kMark[0], kMark[1]) <= kMarkHalfWidth ||
                        DistanceToSegment(px, py, kMark[1], kMark[2]) <= kMarkHalfWidth;
      const UINT8 *colour = mark ? kBadgeMark : kBadgeTile;
      std::copy(colour, colour + 3, &image.rgb[((size_t)y * kBadgeWidth + x) * 3]);
    }
  }
  return image;
}

}  // namespace vexo::board
