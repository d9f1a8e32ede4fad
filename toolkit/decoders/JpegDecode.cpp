/*
 * Decodes a JPEG in two steps over the same bytes: the markers give the dimensions, then the frame
 * is decoded into a buffer of the padded size. Padding columns are squeezed out afterwards, so
 * that rows lie exactly width pixels apart.
 */
#include "toolkit/decoders/JpegDecode.h"

#include "engine/core/Memory.h"
#include "toolkit/decoders/BltBuffer.h"
#include "toolkit/decoders/JpegDecoder.h"

#include <cstring>
#include <memory>

namespace vexo::toolkit {

EFI_STATUS JpegDecode(const VOID *Image, UINTN ImageSize, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Blt, UINTN *BltSize,
                      UINTN *Height, UINTN *Width, UINTN *Stride) {
  if (!Blt || !BltSize || !Height || !Width || !Stride) return EFI_INVALID_PARAMETER;
  // The decoder's tables take some 20 KB, so it lives on the heap and not on the stack.
  auto decoder = std::make_unique<JpegDecoder>(JpegBuild::BlitBuffer);
  const UINT8 *bytes = (const UINT8 *)Image;
  if (!decoder->JpegParseMarkers(bytes, ImageSize)) return EFI_UNSUPPORTED;

  const UINTN width = decoder->Width(), height = decoder->Height();
  const UINTN paddedWidth = decoder->PaddedWidth(), paddedHeight = decoder->PaddedHeight();
  const bool allocated = *Blt == nullptr;
  EFI_STATUS status = PrepareBltBuffer((UINT64)paddedWidth * paddedHeight, Blt, BltSize);
  if (EFI_ERROR(status)) return status;
  if (!allocated) std::memset(*Blt, 0, *BltSize);  // a new buffer comes zeroed from the pool

  if (!decoder->JpegDecodeFrame(bytes, ImageSize, (UINT8 *)*Blt, paddedWidth, paddedHeight)) {
    if (allocated) {
      FreeAndClear(Blt);
    }
    return EFI_UNSUPPORTED;
  }
  *Height = height;
  *Width = width;
  *Stride = width;
  // Rows already lie width apart. Padding rows below the picture stay in the buffer, and *BltSize
  // still counts them.
  if (paddedWidth == width) return EFI_SUCCESS;

  const UINTN compactSize = width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  // With width 10 padded to 16, row 1 moves from pixels 16-25 to 10-19; the ranges overlap, hence
  // memmove, and going top down reads each row before it is overwritten.
  if (!allocated) {
    // The caller's buffer is compacted in place (rows only move towards its start).
    for (UINTN y = 0; y < height; ++y) std::memmove(*Blt + y * width, *Blt + y * paddedWidth, width * 4);
    *BltSize = compactSize;
    return EFI_SUCCESS;
  }
  auto *compact = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)AllocateZeroPool(compactSize);
  if (!compact) {
    // The decoded picture is given up too, so this failure leaves no block behind.
    FreeAndClear(Blt);
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN y = 0; y < height; ++y) std::memcpy(compact + y * width, *Blt + y * paddedWidth, width * 4);
  FreePoolBlock(*Blt);
  *Blt = compact;
  *BltSize = compactSize;
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
