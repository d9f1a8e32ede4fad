/*
 * Builds a whole BMP image of the capture state's snapshot in one pool block and hands it to the
 * file in a single write. The snapshot is only read, the block is freed again on success and
 * failure, and closing the file stays with the caller.
 */
#include "pages/capture/ScreenBmp.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "pages/PagesState.h"
#include "update/files/UsbFiles.h"

namespace vexo::pages {

EFI_STATUS WriteScreenBmp(EFI_FILE_PROTOCOL *File, UINTN PixelCount) {
  const CaptureState &capture = gPages.Capture;
  const UINTN width = capture.SnapshotWidth;
  if (File == nullptr || capture.Snapshot == nullptr || width == 0 || PixelCount > capture.SnapshotSize / 4) {
    return EFI_INVALID_PARAMETER;
  }
  // Division drops a part row: 2050 pixels at width 1024 give 2 rows.
  const UINTN rows = PixelCount / width;
  const UINTN imageBytes = rows * width * 4;
  ScreenBmpHeader header{};
  header.CharB = 'B';
  header.CharM = 'M';
  header.Size = (UINT32)(sizeof(header) + imageBytes);
  header.ImageOffset = sizeof(header);
  header.HeaderSize = 40;
  header.PixelWidth = (INT32)width;
  header.PixelHeight = (INT32)rows;  // above 0: the bottom row first
  header.Planes = 1;
  header.BitPerPixel = 32;
  header.ImageSize = (UINT32)imageBytes;
  const UINTN fileBytes = sizeof(header) + imageBytes;
  auto *image = static_cast<UINT8 *>(AllocateZeroPool(fileBytes));
  if (image == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(image, &header, sizeof(header));
  UINT8 *out = image + sizeof(header);
  // Copies from the last row up, as a positive height demands. Rows of 4-byte pixels need no
  // padding.
  for (UINTN row = rows; row > 0; --row) {
    std::memcpy(out, capture.Snapshot + (row - 1) * width, width * 4);
    out += width * 4;
  }
  UINTN written = 0;
  VOID *buffer = image;
  const UINTN count = WriteWholeFile(File, &buffer, &written, fileBytes);
  FreeAndClear(&image);
  return count == 0 ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

}  // namespace vexo::pages
