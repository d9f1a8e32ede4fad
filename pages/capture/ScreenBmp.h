// The screen capture's file: a 32-bit BMP of the snapshot, bottom row first.
#pragma once

#include <uefi/SimpleFileSystem.h>
#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::pages {

#pragma pack(push, 1)
struct ScreenBmpHeader {
  CHAR8 Signature[2];   // "BM"
  UINT32 FileSize;      // 54 + 4 x pixels
  UINT16 Reserved[2];
  UINT32 PixelOffset;   // 54
  UINT32 InfoSize;      // 40
  INT32 Width;
  INT32 Height;         // positive: rows stored bottom-up
  UINT16 Planes;        // 1
  UINT16 BitsPerPixel;  // 32
  UINT32 Compression;   // 0
  UINT32 ImageSize;     // 4 x pixels
  INT32 XPixelsPerMeter;
  INT32 YPixelsPerMeter;
  UINT32 ColoursUsed;
  UINT32 ImportantColours;
};
#pragma pack(pop)
static_assert(sizeof(ScreenBmpHeader) == 54);
static_assert(offsetof(ScreenBmpHeader, FileSize) == 2);
static_assert(offsetof(ScreenBmpHeader, PixelOffset) == 10);
static_assert(offsetof(ScreenBmpHeader, InfoSize) == 14);
static_assert(offsetof(ScreenBmpHeader, Width) == 18);
static_assert(offsetof(ScreenBmpHeader, Height) == 22);
static_assert(offsetof(ScreenBmpHeader, Planes) == 26);
static_assert(offsetof(ScreenBmpHeader, BitsPerPixel) == 28);
static_assert(offsetof(ScreenBmpHeader, Compression) == 30);
static_assert(offsetof(ScreenBmpHeader, ImageSize) == 34);
static_assert(offsetof(ScreenBmpHeader, XPixelsPerMeter) == 38);
static_assert(offsetof(ScreenBmpHeader, ColoursUsed) == 46);
static_assert(offsetof(ScreenBmpHeader, ImportantColours) == 50);

// Writes PixelCount pixels of the snapshot as a BMP at position 0 of the open file (rows of
// the snapshot's width, the bottom one first; a part row left over is not written).
// EFI_OUT_OF_RESOURCES when the file image cannot be allocated, EFI_UNSUPPORTED when the
// write failed or was short, EFI_INVALID_PARAMETER without a file or with more pixels than the
// snapshot holds.
EFI_STATUS WriteScreenBmp(EFI_FILE_PROTOCOL *File, UINTN PixelCount);

}  // namespace vexo::pages
