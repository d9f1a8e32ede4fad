// BMP logo files in memory to Graphics Output blit buffers.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Decodes an uncompressed BMP of 1, 4, 8, 24 or 32 bits per pixel into *GopBlt (allocated
// from pool when null). Every row, palette index and header field is checked against
// BmpImageSize; anything outside the data is EFI_UNSUPPORTED.
EFI_STATUS ConvertBmpToBlt(const VOID *BmpImage, UINTN BmpImageSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **GopBlt,
                           UINTN *GopBltSize, UINTN *PixelHeight, UINTN *PixelWidth);

}  // namespace vexo::toolkit
