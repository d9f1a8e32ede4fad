// The board's say over the setup-entry prompt of the boot screen: unless byte 7 of
// "SIBoardItemControl" asks to keep it, the prompt is covered, by a blank text line on
// screens below 3840 x 2160 and by a black copy of the prompt image on larger ones.
#include <uefi/Uefi.h>

#include <cstring>

#include "boot/flow/PostManagerProtocol.h"
#include "boot/screen/BootScreen.h"
#include "boot/screen/BootScreenState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hooks/HookRoutines.h"
#include "lib/ByteReader.h"
#include "pages/boardhooks/BoardItemControl.h"

namespace vexo {
namespace {

constexpr UINT8 kPlaceCentreBottom = 5;
constexpr UINTN kPromptBottomGap = 60;
constexpr UINT32 kBlankForeground = 0x00989898;
constexpr UINT32 kBlankBackground = 0x00000000;
constexpr UINTN kBlankWidth = 50;
constexpr UINTN kBmpHeadersSize = 54;
constexpr UINTN kBmpPixelOffsetField = 10;

bool IsUhdScreen(UINT64 Width, UINT64 Height) { return Width >= kUhdWidth || Height >= kUhdHeight; }

// Blanks a BMP's pixel data in place; false when the data is no BMP or is shorter than its
// headers or its pixel-data offset.
bool BlankBmpPixels(UINT8 *Data, UINTN Size) {
  ByteReader reader(Data, Size);
  UINT16 signature = 0;
  UINT32 pixelOffset = 0;
  if (Size < kBmpHeadersSize || !reader.Read(&signature) || signature != 0x4D42 ||
      !reader.Seek(kBmpPixelOffsetField) || !reader.Read(&pixelOffset) || pixelOffset < kBmpHeadersSize ||
      pixelOffset > Size) {
    return false;
  }
  std::memset(Data + pixelOffset, 0, Size - pixelOffset);
  return true;
}

}  // namespace

VOID DrawBootScreenBadge() {
  if (BoardKeepsSetupPrompt()) return;
  UINT64 width = 0, height = 0;
  GetScreenResolution(&width, &height);
  if (IsUhdScreen(width, height) || gPostManagerProtocol.DrawPostText == nullptr) return;
  CHAR16 blank[kBlankWidth + 1];
  for (UINTN i = 0; i < kBlankWidth; ++i) blank[i] = u' ';
  blank[kBlankWidth] = 0;
  gPostManagerProtocol.DrawPostText(blank, 0, kPromptBottomGap, kPlaceCentreBottom, kBlankForeground,
                                    kBlankBackground);
}

VOID DrawBootScreenBadgeLarge() {
  UINT64 width = 0, height = 0;
  GetScreenResolution(&width, &height);
  if (!IsUhdScreen(width, height) || BoardKeepsSetupPrompt()) return;
  VOID *file = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadLogoFile(&LARGE_SCREEN_LOGO_FILE_GUID, &file, &size))) return;
  if (BlankBmpPixels(static_cast<UINT8 *>(file), size)) {
    // Drawn as the prompt image was: unscaled, recording the drawn area.
    const UINT8 scaleMode = gBootScreen.LogoScaleMode;
    gBootScreen.LogoScaleMode = 0;
    gBootScreen.LogoArea.Counter = 1;
    DrawImageFile(static_cast<UINT8 *>(file), size, kPlaceCentreBottom, 0, 0, TRUE, nullptr, nullptr);
    gBootScreen.LogoArea.Counter = 0;
    gBootScreen.LogoScaleMode = scaleMode;
  }
  FreeAndClear(&file);
}

}  // namespace vexo
