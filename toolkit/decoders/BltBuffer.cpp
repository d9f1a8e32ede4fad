#include "toolkit/decoders/BltBuffer.h"

// The driver's boot services table. The engine's start-up owns it; this weak definition keeps
// the decoders linkable on their own (tests install a table).
__attribute__((weak)) EFI_BOOT_SERVICES *gBS = nullptr;

namespace vexo::toolkit {

VOID *DecoderAllocatePool(UINTN Size) {
  VOID *p = nullptr;
  if (!gBS || EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size, &p))) return nullptr;
  return p;
}

VOID DecoderFreePool(VOID *Buffer) {
  if (gBS && Buffer) gBS->FreePool(Buffer);
}

EFI_STATUS PrepareBltBuffer(UINT64 PixelCount, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Buffer, UINTN *BufferSize) {
  if (!Buffer || !BufferSize) return EFI_INVALID_PARAMETER;
  if (PixelCount >= kMaxBltPixels) return EFI_UNSUPPORTED;
  UINTN needed = (UINTN)PixelCount * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  if (*Buffer == nullptr) {
    *Buffer = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DecoderAllocatePool(needed);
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
