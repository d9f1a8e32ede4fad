// The blit-buffer sizing rule shared by the BMP and JPEG paths: allocate from pool when the
// caller gives no buffer, refuse a short caller buffer.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Images of this many pixels or more are refused.
inline constexpr UINT64 kMaxBltPixels = 0x40000000;

// Needed = pixelCount x 4 bytes. A null *Buffer gets a new pool block of that size; a given
// buffer smaller than that answers EFI_BUFFER_TOO_SMALL. *BufferSize is the needed size.
EFI_STATUS PrepareBltBuffer(UINT64 PixelCount, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Buffer, UINTN *BufferSize);

}  // namespace vexo::toolkit
