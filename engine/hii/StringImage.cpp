/*
 * Draws a text in two passes through the HII font protocol. The first pass lets the font allocate
 * its own image, just to learn the size of the first row, and frees it again. The second pass
 * draws into a pool bitmap of exactly that size. The bitmap passes to the caller only on success;
 * on failure it is freed here.
 */
#include "engine/hii/StringImage.h"

#include <uefi/HiiFont.h>

#include <cstring>

#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

// The colours are copied byte for byte into the pixel layout, blue in the lowest byte, so
// 0x00FF0000 is red. The mask asks for the system font, size and style, which is why the font
// fields can stay zero.
EFI_FONT_DISPLAY_INFO DisplayInfo(UINT32 foreground, UINT32 background) {
  EFI_FONT_DISPLAY_INFO info{};
  std::memcpy(&info.ForegroundColor, &foreground, sizeof(foreground));
  std::memcpy(&info.BackgroundColor, &background, sizeof(background));
  info.FontInfoMask = EFI_FONT_INFO_SYS_FONT | EFI_FONT_INFO_SYS_SIZE | EFI_FONT_INFO_SYS_STYLE;
  return info;
}

// Lays the text out once to learn the first row's size; frees what the font allocated.
EFI_STATUS MeasureFirstRow(EFI_HII_FONT_PROTOCOL *font, const CHAR16 *text, const EFI_FONT_DISPLAY_INFO &info,
                           UINTN *width, UINTN *height) {
  // A null image pointer makes StringToImage allocate both the image record and its bitmap.
  EFI_IMAGE_OUTPUT *image = nullptr;
  EFI_HII_ROW_INFO *rows = nullptr;
  UINTN rowCount = 0;
  EFI_STATUS status = font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, const_cast<CHAR16 *>(text), &info, &image, 0,
                                          0, &rows, &rowCount, nullptr);
  // Runs before the status is looked at, so a failed call leaks nothing either. The bitmap is a
  // separate allocation and has to go first, while the record that points to it still exists.
  if (image != nullptr) {
    FreeAndClear(&image->Image.Bitmap);
    FreeAndClear(&image);
  }
  if (!EFI_ERROR(status) && (rows == nullptr || rowCount == 0)) status = EFI_NOT_FOUND;
  if (!EFI_ERROR(status)) {
    *width = rows[0].LineWidth;
    *height = rows[0].LineHeight;
    // EFI_IMAGE_OUTPUT holds 16-bit sizes, so a width of 0x10000 would turn into 0 in the caller's
    // cast.
    if (*width == 0 || *height == 0 || *width > 0xFFFF || *height > 0xFFFF) status = EFI_NOT_FOUND;
  }
  FreeAndClear(&rows);
  return status;
}

}  // namespace

EFI_STATUS RenderStringImage(const CHAR16 *Text, UINT32 Foreground, UINT32 Background,
                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Bitmap, UINTN *Width, UINTN *Height) {
  if (Text == nullptr || Bitmap == nullptr || Width == nullptr) return EFI_INVALID_PARAMETER;
  *Bitmap = nullptr;
  // Must succeed before gStartup.HiiFont is read below.
  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;
  EFI_HII_FONT_PROTOCOL *font = gStartup.HiiFont;
  const EFI_FONT_DISPLAY_INFO info = DisplayInfo(Foreground, Background);

  UINTN width = 0, height = 0;
  status = MeasureFirstRow(font, Text, info, &width, &height);
  if (EFI_ERROR(status)) return status;

  // Four bytes a pixel: a row of 200 x 19 takes 15,200 bytes. The limits checked in
  // MeasureFirstRow bound both factors.
  auto *pixels = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(
      AllocateZeroPool(width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (pixels == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_IMAGE_OUTPUT record{(UINT16)width, (UINT16)height, {}};
  record.Image.Bitmap = pixels;
  // A non-null target makes the font draw into this bitmap instead of allocating one, so the
  // record can live on the stack.
  EFI_IMAGE_OUTPUT *target = &record;
  status = font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, const_cast<CHAR16 *>(Text), &info, &target, 0, 0,
                               nullptr, nullptr, nullptr);
  if (EFI_ERROR(status)) {
    FreeAndClear(&pixels);
    return status;
  }
  *Bitmap = pixels;
  *Width = width;
  if (Height != nullptr) *Height = height;
  return EFI_SUCCESS;
}

}  // namespace vexo
