/*
 * Keeps one record of the graphics output with its resolution and a saved copy of the screen, and
 * sends pixels to video memory through Blt. InitGopScreen has to run first, as saving, restoring
 * and blitting do nothing without a protocol. SaveScreen then fills the buffer that RestoreScreen
 * writes back, while BlitDirtyRects takes its pixels from the caller.
 */
#include "toolkit/repaint/GopScreen.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/DirtyRectList.h"

#include <new>

namespace vexo::toolkit {
namespace {

constexpr UINTN kBytesPerPixel = sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
static_assert(kBytesPerPixel == sizeof(UINT32), "the screen bitmap's pixels are Blt pixels");

// Blt of the whole screen between the record's buffer and the video memory.
EFI_STATUS BltWholeScreen(CGopScreen *Screen, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation) {
  // Both corners are (0, 0) and the buffer's rows are exactly one screen wide, so the same
  // arguments serve reading and writing. The last one is in bytes: 1920 pixels x 4 = 7680.
  return Screen->GraphicsOutput->Blt(Screen->GraphicsOutput, Screen->SavedScreen.get(), Operation, 0, 0, 0, 0,
                                     Screen->Width, Screen->Height, Screen->Width * kBytesPerPixel);
}

}  // namespace

CGopScreen *GetGopScreen() {
  // Made on first use and owned by gToolkit; a failed allocation returns null and is tried again
  // on the next call.
  if (!gToolkit.GopScreen) gToolkit.GopScreen.reset(new (std::nothrow) CGopScreen());
  return gToolkit.GopScreen.get();
}

VOID InitGopScreen(CGopScreen *Screen, EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput) {
  if (Screen == nullptr) return;
  Screen->GraphicsOutput = GraphicsOutput;
  // A saved copy fits only the resolution it was taken at, so it goes before the size is set anew.
  Screen->SavedScreen.reset();
  const bool hasMode = GraphicsOutput != nullptr && GraphicsOutput->Mode != nullptr && GraphicsOutput->Mode->Info != nullptr;
  Screen->Width = hasMode ? GraphicsOutput->Mode->Info->HorizontalResolution : 0;
  Screen->Height = hasMode ? GraphicsOutput->Mode->Info->VerticalResolution : 0;
}

VOID SaveScreen(CGopScreen *Screen) {
  if (Screen == nullptr || Screen->GraphicsOutput == nullptr) return;
  Screen->SavedScreen.reset();
  const UINTN pixels = (UINTN)Screen->Width * Screen->Height;
  if (pixels == 0) return;
  Screen->SavedScreen.reset(new (std::nothrow) EFI_GRAPHICS_OUTPUT_BLT_PIXEL[pixels]);
  if (!Screen->SavedScreen) return;
  // A screen that could not be read is not kept: restoring it would show garbage.
  if (EFI_ERROR(BltWholeScreen(Screen, EfiBltVideoToBltBuffer))) Screen->SavedScreen.reset();
}

VOID RestoreScreen(CGopScreen *Screen) {
  if (Screen == nullptr || Screen->GraphicsOutput == nullptr || !Screen->SavedScreen) return;
  BltWholeScreen(Screen, EfiBltBufferToVideo);
}

VOID BlitDirtyRects(CGopScreen *Screen, UINTN Count, const gfx::Rect *Rects, const UINT32 *Pixels) {
  if (Screen == nullptr || Screen->GraphicsOutput == nullptr || Rects == nullptr || Pixels == nullptr) return;
  // Blt takes a non-const buffer, but this operation only reads it.
  auto *buffer = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(const_cast<UINT32 *>(Pixels));
  for (UINTN i = 0; i < Count; ++i) {
    const PixelArea a = PixelAreaOf(Rects[i]);
    if (a.IsEmpty()) continue;  // an entry a merge emptied
    // Source and destination share the same corner, so Pixels must be a full-screen image with
    // rows of Screen->Width pixels, not a packed copy of the rectangle.
    Screen->GraphicsOutput->Blt(Screen->GraphicsOutput, buffer, EfiBltBufferToVideo, (UINTN)a.Left, (UINTN)a.Top,
                                (UINTN)a.Left, (UINTN)a.Top, (UINTN)a.Width, (UINTN)a.Height,
                                Screen->Width * kBytesPerPixel);
  }
}

}  // namespace vexo::toolkit
