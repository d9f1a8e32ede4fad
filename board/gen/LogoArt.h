// The board's logo, drawn here: the word VEXO in thick strokes over a dark field with an
// accent bar, written as a 24-bit BMP or a baseline JPEG.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <vector>

namespace vexo::board {

struct RgbImage {
  UINT32 width = 0;
  UINT32 height = 0;
  std::vector<UINT8> rgb;  // top row first, 3 bytes a pixel
};

RgbImage DrawVexoLogo(UINT32 width, UINT32 height);
std::vector<UINT8> EncodeBmp24(const RgbImage &image);
// 4:4:4 sampling with the standard tables; nullopt when the encoder fails.
std::optional<std::vector<UINT8>> EncodeJpeg(const RgbImage &image, int quality = 85);

}  // namespace vexo::board
