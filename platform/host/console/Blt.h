// The four Graphics Output block transfers over a frame buffer, with the bounds and Delta rules
// of UEFI.
#pragma once

#include "console/FrameBuffer.h"

namespace vexo::host {

// Delta is the byte length of one row of BltBuffer; 0 means Width pixels. A rectangle that
// leaves the screen, a zero size or a missing buffer gives EFI_INVALID_PARAMETER.
EFI_STATUS BltOnFrameBuffer(FrameBuffer &screen, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                            EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                            UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta);

}  // namespace vexo::host
