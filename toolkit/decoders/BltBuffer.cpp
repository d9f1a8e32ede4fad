/*
 * Settles the size of a pixel buffer and allocates one when the caller brings none.
 */
#include "toolkit/decoders/BltBuffer.h"

#include "engine/core/Memory.h"

namespace vexo::toolkit {

EFI_STATUS PrepareBltBuffer(UINT64 PixelCount, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Buffer, UINTN *BufferSize) {
  if (!Buffer || !BufferSize) return EFI_INVALID_PARAMETER;
  // Checked before the multiplication: fewer than 0x40000000 pixels times 4 bytes stays below 4
  // GiB, which a 32-bit UINTN still holds.
  if (PixelCount >= kMaxBltPixels) return EFI_UNSUPPORTED;
  UINTN needed = (UINTN)PixelCount * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  if (*Buffer == nullptr) {
    *Buffer = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)AllocateZeroPool(needed);
    if (*Buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    *BufferSize = needed;
    return EFI_SUCCESS;
  }
  if (*BufferSize < needed) {
    *BufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *BufferSize = needed;
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
