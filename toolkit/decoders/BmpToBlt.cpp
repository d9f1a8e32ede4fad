/*
 * Turns a bottom-up BMP in memory into top-down blit pixels. The header reader supplies the
 * layout, PrepareBltBuffer settles the output, and the loop expands palette indexes or copies
 * colour bytes. A bad palette index ends the work midway, so a caller's buffer may then be partly
 * written.
 */
#include "toolkit/decoders/BmpToBlt.h"

#include "engine/core/Memory.h"
#include "gfx/BmpHeader.h"
#include "toolkit/decoders/BltBuffer.h"

namespace vexo::toolkit {

EFI_STATUS ConvertBmpToBlt(const VOID *BmpImage, UINTN BmpImageSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **GopBlt,
                           UINTN *GopBltSize, UINTN *PixelHeight, UINTN *PixelWidth) {
  if (!GopBlt || !GopBltSize || !PixelHeight || !PixelWidth) return EFI_INVALID_PARAMETER;
  gfx::BmpLayout bmp;
  // Rows are stored bottom-up here; a top-down file is not a boot logo this converter reads.
  if (!gfx::ReadBmpHeader((const UINT8 *)BmpImage, BmpImageSize, &bmp) || bmp.topDown) return EFI_UNSUPPORTED;
  const UINT64 pixels = (UINT64)bmp.width * (UINT64)bmp.height;
  if (pixels >= kMaxBltPixels) return EFI_UNSUPPORTED;

  // Noted before PrepareBltBuffer sets *GopBlt, so that the error path frees a block made here and
  // not the caller's.
  const bool allocated = *GopBlt == nullptr;
  EFI_STATUS status = PrepareBltBuffer(pixels, GopBlt, GopBltSize);
  if (EFI_ERROR(status)) return status;
  const UINTN width = (UINTN)bmp.width, height = (UINTN)bmp.height;
  *PixelWidth = width;
  *PixelHeight = height;

  const UINT32 bpp = bmp.bitsPerPixel;
  const UINT8 *data = (const UINT8 *)BmpImage + bmp.dataOffset;
  for (UINTN i = 0; i < height; ++i) {
    const UINT8 *row = data + bmp.rowBytes * i;
    // File row 0 is the bottom line: at height 3 it goes to output row 3 - 1 - 0 = 2.
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL *out = *GopBlt + (height - 1 - i) * width;
    for (UINTN x = 0; x < width; ++x) {
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = out[x];
      UINTN index;
      switch (bpp) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: index = row[x]; break;
        default: {
          // Pixels are 3 or 4 bytes apart. Reserved is not written, so a caller's buffer keeps its
          // old value there.
          const UINT8 *src = row + x * (bpp / 8);
          p.Blue = src[0];
          p.Green = src[1];
          p.Red = src[2];
          continue;
        }
      }
      // Only entries present between the header and the pixel data count.
      if (index >= bmp.paletteEntries) {
        if (allocated) {
          FreeAndClear(GopBlt);
        }
        return EFI_UNSUPPORTED;
      }
      p.Blue = bmp.palette[index].Blue;
      p.Green = bmp.palette[index].Green;
      p.Red = bmp.palette[index].Red;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
