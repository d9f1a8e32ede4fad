/*
 * Carries out the four block transfers of the UEFI graphics output on a frame buffer in memory.
 * Each operation first checks its rectangles against the screen and, where a whole buffer is
 * involved, the row stride, so a refused call has changed no pixel. It then works row by row, and
 * the operations that draw end by touching the screen.
 */
#include "console/Blt.h"

#include <cstring>

namespace vexo::host {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

bool FitsScreen(const FrameBuffer &screen, UINTN x, UINTN y, UINTN w, UINTN h) {
  // Comparing with the room left, instead of adding x and w, keeps huge values from wrapping round
  // and passing.
  return x <= screen.Width() && w <= screen.Width() - x && y <= screen.Height() && h <= screen.Height() - y;
}

Pixel *BufferRow(Pixel *buffer, UINTN delta, UINTN y) {
  // Delta counts bytes and not pixels, hence the detour through a byte pointer.
  return reinterpret_cast<Pixel *>(reinterpret_cast<UINT8 *>(buffer) + y * delta);
}

}  // namespace

EFI_STATUS BltOnFrameBuffer(FrameBuffer &screen, Pixel *BltBuffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation,
                            UINTN SourceX, UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width,
                            UINTN Height, UINTN Delta) {
  if (Width == 0 || Height == 0 || static_cast<UINTN>(BltOperation) >= EfiGraphicsOutputBltOperationMax) {
    return EFI_INVALID_PARAMETER;
  }
  // A copy within the screen is the only operation that may come without a buffer.
  if (BltOperation != EfiBltVideoToVideo && BltBuffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Width and Height fit the screen after the checks below, so these products cannot overflow.
  if (Delta == 0) {
    // Zero means rows packed at exactly Width pixels. A buffer column offset then fails the stride
    // check below: with Width 10 and an offset of 5, 40 bytes are less than the 60 needed.
    Delta = Width * sizeof(Pixel);
  }
  const size_t rowBytes = Width * sizeof(Pixel);

  switch (BltOperation) {
    case EfiBltVideoFill: {
      if (!FitsScreen(screen, DestinationX, DestinationY, Width, Height)) return EFI_INVALID_PARAMETER;
      // A fill uses only the first pixel of the buffer.
      const Pixel fill = *BltBuffer;
      for (UINTN y = 0; y < Height; ++y) {
        Pixel *row = screen.Row(static_cast<UINT32>(DestinationY + y)) + DestinationX;
        for (UINTN x = 0; x < Width; ++x) row[x] = fill;
      }
      break;
    }
    case EfiBltVideoToBltBuffer: {
      if (!FitsScreen(screen, SourceX, SourceY, Width, Height)) return EFI_INVALID_PARAMETER;
      // Without this check, the right end of a row would run into the next one. The buffer's total
      // length is not known here, so the caller must supply DestinationY + Height rows.
      if (Delta < (DestinationX + Width) * sizeof(Pixel)) return EFI_INVALID_PARAMETER;
      for (UINTN y = 0; y < Height; ++y) {
        std::memcpy(BufferRow(BltBuffer, Delta, DestinationY + y) + DestinationX,
                    screen.Row(static_cast<UINT32>(SourceY + y)) + SourceX, rowBytes);
      }
      return EFI_SUCCESS;  // reading changes nothing on screen
    }
    case EfiBltBufferToVideo: {
      if (!FitsScreen(screen, DestinationX, DestinationY, Width, Height)) return EFI_INVALID_PARAMETER;
      if (Delta < (SourceX + Width) * sizeof(Pixel)) return EFI_INVALID_PARAMETER;
      for (UINTN y = 0; y < Height; ++y) {
        std::memcpy(screen.Row(static_cast<UINT32>(DestinationY + y)) + DestinationX,
                    BufferRow(BltBuffer, Delta, SourceY + y) + SourceX, rowBytes);
      }
      break;
    }
    case EfiBltVideoToVideo: {
      if (!FitsScreen(screen, SourceX, SourceY, Width, Height) ||
          !FitsScreen(screen, DestinationX, DestinationY, Width, Height)) {
        return EFI_INVALID_PARAMETER;
      }
      // Overlapping rectangles: copy rows in the direction that never reads a row already written.
      const bool upward = DestinationY <= SourceY;
      for (UINTN i = 0; i < Height; ++i) {
        // Moving three rows down by one copies rows 2, 1, 0, so each source row is read before it
        // is overwritten.
        const UINTN y = upward ? i : Height - 1 - i;
        // When both rectangles start on the same line, source and destination can overlap within a
        // row, which memcpy does not allow.
        std::memmove(screen.Row(static_cast<UINT32>(DestinationY + y)) + DestinationX,
                     screen.Row(static_cast<UINT32>(SourceY + y)) + SourceX, rowBytes);
      }
      break;
    }
    default:
      return EFI_INVALID_PARAMETER;
  }
  // Reached only after pixels were written; failed calls and reads from the screen have already
  // returned.
  screen.Touch();
  return EFI_SUCCESS;
}

}  // namespace vexo::host
