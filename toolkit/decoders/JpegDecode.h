// JPEG logo files in memory to Graphics Output blit buffers.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Decodes a baseline JPEG (three components, 4:4:4 or 4:2:0) into *Blt, allocated from pool
// when null. On success the buffer holds *Height rows of *Stride (= *Width) pixels.
EFI_STATUS JpegDecode(const VOID *Image, UINTN ImageSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Blt, UINTN *BltSize,
                      UINTN *Height, UINTN *Width, UINTN *Stride);

}  // namespace vexo::toolkit
