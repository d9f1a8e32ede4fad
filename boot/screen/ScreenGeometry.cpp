// Screen size, the Graphics Output mode nearest to a size, and the placement table.
#include <cstdlib>

#include "boot/screen/BootScreen.h"
#include "engine/core/EngineGlobals.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// Mode 8 lifts a small image (at most 40 percent of the screen each way) above the centre.

bool IsSmallImage(INT64 ScreenWidth, INT64 ScreenHeight, INT64 Width, INT64 Height) {
  // Multiplying both sides keeps the 40 percent test in integers: on a 1920 by 1080 screen an
  // image up to 768 by 432 is small.
  return Width * 10 <= ScreenWidth * 4 && Height * 10 <= ScreenHeight * 4;
}

}  // namespace

// Modes 0 to 7 run clockwise from the top left corner. x and y are distances from the edges the
// mode is tied to, and a centred direction ignores its distance. In mode 4, W 1920, w 200 and x 10
// put the left edge at 1710.
ScreenPoint PlaceImage(UINT8 Mode, INT64 W, INT64 H, INT64 w, INT64 h, INT64 x, INT64 y) {
  switch (Mode) {
    case 0: return {x, y};
    case 1: return {(W - w) / 2, y};
    case 2: return {W - w - x, y};
    case 3: return {W - w - x, (H - h) / 2};
    case 4: return {W - w - x, H - h - y};
    case 5: return {(W - w) / 2, H - h - y};
    case 6: return {x, H - h - y};
    case 7: return {x, (H - h) / 2};
    case 8:
      // The image's middle, not its top, is set at the given per-mille share of the screen height,
      // hence the subtraction of h / 2.
      if (IsSmallImage(W, H, w, h)) return {(W - w) / 2, H * kCentreLiftPerMille / 1000 - h / 2};
      return {(W - w) / 2, (H - h) / 2};
    default: return {x, y};
  }
}

// A missing Graphics Output still returns EFI_SUCCESS with 0 by 0, so callers must test the size
// and not the status.
EFI_STATUS GetScreenResolution(UINT64 *Width, UINT64 *Height) {
  if (Width == nullptr || Height == nullptr) return EFI_INVALID_PARAMETER;
  *Width = 0;
  *Height = 0;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || gop->Mode == nullptr || gop->Mode->Info == nullptr) return EFI_SUCCESS;
  *Width = gop->Mode->Info->HorizontalResolution;
  *Height = gop->Mode->Info->VerticalResolution;
  return EFI_SUCCESS;
}

// Nearest means the smallest sum of width and height differences. For 1024 by 768, a mode of 800
// by 600 scores 224 + 168 = 392 and beats 1280 by 1024 with 256 + 256 = 512. If no mode can be
// queried, mode 0 is set.
EFI_STATUS SetGopModeNearestTo(UINT64 Width, UINT64 Height) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || gop->Mode == nullptr) return EFI_SUCCESS;
  UINT32 chosen = 0;
  UINT64 best = 0;
  bool found = false;
  for (UINT32 mode = 0; mode < gop->Mode->MaxMode; ++mode) {
    UINTN infoSize = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info = nullptr;
    if (EFI_ERROR(gop->QueryMode(gop, mode, &infoSize, &info)) || infoSize == 0 || info == nullptr) continue;
    const UINT64 distance = (UINT64)std::llabs((INT64)Width - (INT64)info->HorizontalResolution) +
                            (UINT64)std::llabs((INT64)Height - (INT64)info->VerticalResolution);
    // QueryMode allocates this block for the caller, so it is freed on each pass, after the
    // distance has been read from it.
    gBS->FreePool(info);
    // Ties go to the later mode.
    if (!found || distance <= best) {
      chosen = mode;
      best = distance;
      found = true;
    }
  }
  gop->SetMode(gop, chosen);
  return EFI_SUCCESS;
}

}  // namespace vexo
