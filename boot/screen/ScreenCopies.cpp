// Whole-screen copies around popups, the saved resolution, and the 24-bit BMP of the logo area.
#include <cstring>

#include "boot/flow/BootFlowState.h"
#include "boot/screen/BootScreen.h"
#include "boot/screen/BootScreenState.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// A 14-byte file header plus the 40-byte info header put the first pixel at byte 54.
constexpr UINTN kBmpHeaderSize = 54;
constexpr UINTN kBmpInfoSize = 40;
// The buffer gets at least 4 MiB however small the area is, so its size says nothing about the
// image; the file length at byte 2 does.
constexpr UINTN kMinBmpAllocation = 0x400000;

// Copies bytes because header fields such as the one at byte 2 are not 4-byte aligned; the
// little-endian order BMP wants is the processor's own.
VOID Put16(UINT8 *At, UINT16 Value) { std::memcpy(At, &Value, sizeof(Value)); }
VOID Put32(UINT8 *At, UINT32 Value) { std::memcpy(At, &Value, sizeof(Value)); }

}  // namespace

// Returns a pool copy that the caller owns until it hands it to RestoreGraphicsScreen. Outside
// quiet boot, without Graphics Output, or on a failed allocation or blit it returns nullptr, with
// the sizes given back as 0.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveGraphicsScreen(UINT64 *Width, UINT64 *Height) {
  UINT64 width = 0, height = 0;
  GetScreenResolution(&width, &height);
  if (Width != nullptr) *Width = 0;
  if (Height != nullptr) *Height = 0;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (!gPostManager.QuietBoot || gop == nullptr || width == 0 || height == 0) return nullptr;
  auto *buffer = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(
      AllocateZeroPool(width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (buffer == nullptr) return nullptr;
  // The last argument, a row length of 0, tells Blt that the buffer's rows are exactly width
  // pixels long, as allocated above.
  if (EFI_ERROR(gop->Blt(gop, buffer, EfiBltVideoToBltBuffer, 0, 0, 0, 0, width, height, 0))) {
    FreeAndClear(&buffer);
    return nullptr;
  }
  // The sizes are filled in only now, so a caller sees a non-zero size only together with a valid
  // copy.
  if (Width != nullptr) *Width = width;
  if (Height != nullptr) *Height = height;
  return buffer;
}

// Takes ownership of Saved, so the caller must not use its pointer afterwards. A null Saved is
// expected: SaveGraphicsScreen gives one outside quiet boot, and the screen is then redrawn by the
// second block instead of copied back.
VOID RestoreGraphicsScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved, UINT64 Width, UINT64 Height) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (Saved != nullptr) {
    if (gPostConsole.ConsoleControl != nullptr) {
      gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenGraphics);
    }
    if (gop != nullptr) {
      UINT64 width = 0, height = 0;
      GetScreenResolution(&width, &height);
      // The mode goes back before the blit because the copy's rows are laid out for the old Width
      // and Height.
      if (width != Width || height != Height) SetGopModeNearestTo(Width, Height);
      gop->Blt(gop, Saved, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
    }
  }
  if (gST != nullptr && gST->ConOut != nullptr && (!gPostManager.QuietBoot || gop == nullptr)) {
    ClearScreenBuffer();
    ClearGraphicsScreen();
    InvalidateBootLogoTable();
    DrawPostLogo();
  }
  FreeAndClear(&Saved);
}

// A saved width of 0 means that no resolution was saved. An unchanged size returns early, since
// setting a mode clears the screen even when it is the current one.
VOID RestoreSavedResolution() {
  UINT64 width = 0, height = 0;
  GetScreenResolution(&width, &height);
  const BootScreenState &screen = gBootScreen;
  if (screen.SavedScreenWidth == 0 || (width == screen.SavedScreenWidth && height == screen.SavedScreenHeight)) return;
  SetGopModeNearestTo(screen.SavedScreenWidth, screen.SavedScreenHeight);
}

// Reads the logo box from the screen, then converts it into a second buffer that the caller must
// free. Returns nullptr without Graphics Output, for a box outside the screen, or when either
// allocation fails.
UINT8 *CaptureLogoAreaBmp() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr) return nullptr;
  const LogoAreaBox &box = gBootScreen.LogoArea;
  UINT64 screenWidth = 0, screenHeight = 0;
  GetScreenResolution(&screenWidth, &screenHeight);
  // The box comes from clipped blits; anything else is not a screen area.
  if (box.Left < 0 || box.Top < 0 || box.Right <= box.Left || box.Bottom <= box.Top ||
      (UINT64)box.Right > screenWidth || (UINT64)box.Bottom > screenHeight) {
    return nullptr;
  }
  // Right and Bottom lie just past the area: Left 100 and Right 300 give a width of 200.
  const UINTN width = (UINTN)(box.Right - box.Left), height = (UINTN)(box.Bottom - box.Top);
  auto *area = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(
      AllocateZeroPool(width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
  if (area == nullptr) return nullptr;
  gop->Blt(gop, area, EfiBltVideoToBltBuffer, (UINTN)box.Left, (UINTN)box.Top, 0, 0, width, height, 0);

  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16. The padding stays zero from the pool.
  const UINTN rowSize = (3 * width + 3) & ~(UINTN)3;
  const UINTN imageSize = rowSize * height, fileSize = imageSize + kBmpHeaderSize;
  auto *bmp = static_cast<UINT8 *>(AllocateZeroPool(fileSize > kMinBmpAllocation ? fileSize : kMinBmpAllocation));
  if (bmp != nullptr) {
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(bmp + 2, (UINT32)fileSize);
    Put32(bmp + 10, kBmpHeaderSize);
    Put32(bmp + 14, kBmpInfoSize);
    Put32(bmp + 18, (UINT32)width);
    // A positive height declares the rows as stored bottom-up, which the copy loop below must
    // match.
    Put32(bmp + 22, (UINT32)height);
    Put16(bmp + 26, 1);
    Put16(bmp + 28, 24);
    // Header fields that are not written stay 0 from the pool, among them the compression field at
    // byte 30, where 0 means plain RGB.
    Put32(bmp + 34, (UINT32)imageSize);
    for (UINTN row = 0; row < height; ++row) {
      // Turns the picture over: with a height of 3, file row 0 takes screen row 2.
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *source = area + (height - 1 - row) * width;
      UINT8 *target = bmp + kBmpHeaderSize + row * rowSize;
      for (UINTN x = 0; x < width; ++x) {
        target[3 * x] = source[x].Blue;
        target[3 * x + 1] = source[x].Green;
        target[3 * x + 2] = source[x].Red;
      }
    }
  }
  FreeAndClear(&area);
  return bmp;
}

}  // namespace vexo
