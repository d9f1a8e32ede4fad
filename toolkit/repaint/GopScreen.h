// The screen record: the Graphics Output the session draws on, its size, and one saved copy
// of the whole screen (kept until the next save). Nothing else writes the screen during a
// session but the dirty-rectangle blits, save, restore and the final clear.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

#include "gfx/Geometry.h"

#include <memory>

namespace vexo::toolkit {

struct CGopScreen {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput = nullptr;
  UINT32 Width = 0;
  UINT32 Height = 0;
  std::unique_ptr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL[]> SavedScreen;  // width x height, or null
};

// Made zero-filled on first use; null when memory runs out.
CGopScreen *GetGopScreen();
// The session's set-up: the interface, no saved screen, the current mode's size.
VOID InitGopScreen(CGopScreen *Screen, EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput);
// Replaces the saved screen with a copy of the whole screen; without memory none is kept.
VOID SaveScreen(CGopScreen *Screen);
// Copies the saved screen back to the whole screen; the copy stays.
VOID RestoreScreen(CGopScreen *Screen);
// One Blt (buffer to video) per rectangle from the screen bitmap's pixels at the same place;
// the rows of the pixels are the screen width long. Empty rectangles are skipped.
VOID BlitDirtyRects(CGopScreen *Screen, UINTN Count, const gfx::Rect *Rects, const UINT32 *Pixels);

}  // namespace vexo::toolkit
