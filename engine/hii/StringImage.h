// Text rendered into a bitmap with the HII font, for the boot screen's lines.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

namespace vexo {

// A new pool bitmap of the text's first row (its width x the row height, 32-bit pixels) in
// the two BGRA colours; *Width receives the row's width in pixels and *Height (when given) its
// height. The caller frees *Bitmap.
EFI_STATUS RenderStringImage(const CHAR16 *Text, UINT32 Foreground, UINT32 Background,
                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Bitmap, UINTN *Width, UINTN *Height = nullptr);

}  // namespace vexo
