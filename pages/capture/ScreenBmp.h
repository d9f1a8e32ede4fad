// The screen capture's file: a 32-bit BMP of the snapshot, bottom row first.
#pragma once

#include <uefi/SimpleFileSystem.h>
#include <uefi/Uefi.h>

#include <cstddef>

#include "gfx/BmpHeader.h"

namespace vexo::pages {

// The BMP file and information headers of the whole driver: 54 bytes, little-endian.
using ScreenBmpHeader = gfx::BmpFileHeader;
static_assert(sizeof(ScreenBmpHeader) == 54);
static_assert(offsetof(ScreenBmpHeader, Size) == 2);
static_assert(offsetof(ScreenBmpHeader, ImageOffset) == 10);
static_assert(offsetof(ScreenBmpHeader, PixelHeight) == 22);
static_assert(offsetof(ScreenBmpHeader, ImageSize) == 34);
static_assert(offsetof(ScreenBmpHeader, ImportantColors) == 50);

// Writes PixelCount pixels of the snapshot as a BMP at position 0 of the open file (rows of
// the snapshot's width, the bottom one first; a part row left over is not written).
// EFI_OUT_OF_RESOURCES when the file image cannot be allocated, EFI_UNSUPPORTED when the
// write failed or was short, EFI_INVALID_PARAMETER without a file or with more pixels than the
// snapshot holds.
EFI_STATUS WriteScreenBmp(EFI_FILE_PROTOCOL *File, UINTN PixelCount);

}  // namespace vexo::pages
