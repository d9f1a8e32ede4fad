// The BMP file and info headers (BITMAPINFOHEADER and the later, longer headers) and the one
// reader that checks them against the file: both the bitmap decoder and the blit converter
// read a BMP through it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexo::gfx {

#pragma pack(push, 1)
struct BmpFileHeader {
  char CharB;
  char CharM;
  uint32_t Size;
  uint16_t Reserved[2];
  uint32_t ImageOffset;  // pixel data, from the start of the file
  // BITMAPINFOHEADER
  uint32_t HeaderSize;
  int32_t PixelWidth;
  int32_t PixelHeight;  // below 0: rows stored top-down
  uint16_t Planes;
  uint16_t BitPerPixel;
  uint32_t CompressionType;
  uint32_t ImageSize;
  uint32_t XPixelsPerMeter;
  uint32_t YPixelsPerMeter;
  uint32_t NumberOfColors;
  uint32_t ImportantColors;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 54);
static_assert(offsetof(BmpFileHeader, ImageOffset) == 10);
static_assert(offsetof(BmpFileHeader, HeaderSize) == 14);
static_assert(offsetof(BmpFileHeader, PixelWidth) == 18);
static_assert(offsetof(BmpFileHeader, PixelHeight) == 22);
static_assert(offsetof(BmpFileHeader, BitPerPixel) == 28);
static_assert(offsetof(BmpFileHeader, CompressionType) == 30);
static_assert(offsetof(BmpFileHeader, NumberOfColors) == 46);

// Palette entry: Blue, Green, Red, unused.
struct BmpPaletteEntry {
  uint8_t Blue;
  uint8_t Green;
  uint8_t Red;
  uint8_t Reserved;
};
static_assert(sizeof(BmpPaletteEntry) == 4);

// What a checked header says about the file's pixels.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;        // rows, always above 0
  bool topDown = false;      // the first row in the file is the top one
  uint16_t bitsPerPixel = 0; // 1, 4, 8, 24 or 32
  size_t dataOffset = 0;
  uint64_t rowBytes = 0;     // each row padded to 4 bytes
  const BmpPaletteEntry *palette = nullptr;  // right after the info header
  uint32_t paletteEntries = 0;  // present before the pixel data, at most 2^bits (paletted depths)
  uint32_t colorsUsed = 0;      // the header's count (0: all 2^bits)
};

// Checks "BM", an info header of at least 40 bytes inside the file, no compression, a depth
// of 1, 4, 8, 24 or 32, a width and height above 0 and every padded row inside the data.
bool ReadBmpHeader(const uint8_t *data, size_t size, BmpLayout *layout);

}  // namespace vexo::gfx
