// Test images made in code: JPEG through libjpeg (also the decoding oracle), PNG through
// libpng, BMP by hand.
#pragma once

#include <cstdint>
#include <vector>

namespace vexo::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // R, G, B per pixel, rows packed
};

// A smooth, colourful test picture.
RgbImage MakeTestPicture(int width, int height);

struct JpegOptions {
  int quality = 95;
  int lumaH = 1, lumaV = 1;  // 2, 2 for 4:2:0
  bool progressive = false;
  int restartRows = 0;       // restart interval in MCU rows (0: none)
  bool grayscale = false;
  // Table slots of the Y, Cb and Cr components (-1 keeps libjpeg's 0, 1, 1). Quantisation
  // slots 2 and 3 get tables of their own; a Huffman slot above 1 turns on optimised tables.
  int quantSlot[3] = {-1, -1, -1};
  int huffmanSlot[3] = {-1, -1, -1};
  int componentId[3] = {-1, -1, -1};
};
std::vector<uint8_t> EncodeJpeg(const RgbImage &image, const JpegOptions &options);
// libjpeg's own decode to R, G, B.
RgbImage DecodeJpegOracle(const std::vector<uint8_t> &jpeg);

// RGBA (not premultiplied) to PNG; palette=true writes an indexed image with tRNS when the
// picture has at most 256 colours.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t> &rgba, bool palette = false);

// A bottom-up uncompressed BMP. pixels: one palette index per pixel (bpp <= 8) or B, G, R
// (24) / B, G, R, X (32) bytes per pixel, rows top to bottom.
std::vector<uint8_t> EncodeBmp(int width, int height, int bpp, const std::vector<uint8_t> &pixels,
                               const std::vector<uint32_t> &palette = {});

}  // namespace vexo::test
