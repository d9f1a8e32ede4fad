#include "toolkit/decoders/BmpToBlt.h"

#include "lib/ByteReader.h"
#include "engine/core/Memory.h"
#include "toolkit/decoders/BltBuffer.h"

namespace vexo::toolkit {

namespace {

constexpr UINTN kPaletteOffset = 54;

#pragma pack(push, 1)
struct BmpHeader {
  CHAR8 CharB;
  CHAR8 CharM;
  UINT32 Size;
  UINT16 Reserved[2];
  UINT32 ImageOffset;
  UINT32 HeaderSize;
  UINT32 PixelWidth;
  UINT32 PixelHeight;
  UINT16 Planes;
  UINT16 BitPerPixel;
  UINT32 CompressionType;
  UINT32 ImageSize;
  UINT32 XPixelsPerMeter;
  UINT32 YPixelsPerMeter;
  UINT32 NumberOfColors;
  UINT32 ImportantColors;
};
#pragma pack(pop)
static_assert(sizeof(BmpHeader) == 54);
static_assert(offsetof(BmpHeader, ImageOffset) == 10);
static_assert(offsetof(BmpHeader, PixelWidth) == 18);
static_assert(offsetof(BmpHeader, PixelHeight) == 22);
static_assert(offsetof(BmpHeader, BitPerPixel) == 28);
static_assert(offsetof(BmpHeader, CompressionType) == 30);

struct PaletteEntry {
  UINT8 Blue;
  UINT8 Green;
  UINT8 Red;
  UINT8 Reserved;
};
static_assert(sizeof(PaletteEntry) == 4);

}  // namespace

EFI_STATUS ConvertBmpToBlt(const VOID *BmpImage, UINTN BmpImageSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **GopBlt,
                           UINTN *GopBltSize, UINTN *PixelHeight, UINTN *PixelWidth) {
  if (!GopBlt || !GopBltSize || !PixelHeight || !PixelWidth) return EFI_INVALID_PARAMETER;
  ByteReader file(BmpImage, BmpImageSize);
  BmpHeader h;
  if (!file.Peek(&h) || h.CharB != 'B' || h.CharM != 'M' || h.CompressionType != 0) return EFI_UNSUPPORTED;
  UINT64 pixels = (UINT64)h.PixelWidth * h.PixelHeight;
  if (pixels >= kMaxBltPixels || pixels == 0) return EFI_UNSUPPORTED;
  UINT32 bpp = h.BitPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return EFI_UNSUPPORTED;

  // Every file row, padded to 4 bytes, lies inside the data.
  UINT64 rowBytes = (((UINT64)h.PixelWidth * bpp + 31) / 32) * 4;
  if (h.ImageOffset > BmpImageSize || rowBytes * h.PixelHeight > BmpImageSize - h.ImageOffset) return EFI_UNSUPPORTED;
  // Palette entries present between the header and the pixel data.
  UINTN paletteCount = h.ImageOffset > kPaletteOffset ? (h.ImageOffset - kPaletteOffset) / sizeof(PaletteEntry) : 0;
  const PaletteEntry *palette = (const PaletteEntry *)((const UINT8 *)BmpImage + kPaletteOffset);

  const bool allocated = *GopBlt == nullptr;
  EFI_STATUS status = PrepareBltBuffer(pixels, GopBlt, GopBltSize);
  if (EFI_ERROR(status)) return status;
  *PixelWidth = h.PixelWidth;
  *PixelHeight = h.PixelHeight;

  const UINT8 *data = (const UINT8 *)BmpImage + h.ImageOffset;
  const UINTN width = h.PixelWidth;
  for (UINTN i = 0; i < h.PixelHeight; ++i) {
    const UINT8 *row = data + rowBytes * i;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL *out = *GopBlt + (h.PixelHeight - 1 - i) * width;
    for (UINTN x = 0; x < width; ++x) {
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = out[x];
      UINTN index;
      switch (bpp) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: index = row[x]; break;
        default: {
          const UINT8 *src = row + x * (bpp / 8);
          p.Blue = src[0];
          p.Green = src[1];
          p.Red = src[2];
          continue;
        }
      }
      if (index >= paletteCount) {
        if (allocated) {
          FreeAndClear(GopBlt);
        }
        return EFI_UNSUPPORTED;
      }
      p.Blue = palette[index].Blue;
      p.Green = palette[index].Green;
      p.Red = palette[index].Red;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
