// Placing, scaling and blitting decoded images, and the logo area they grow.
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/ConsoleNotifications.h"
#include "boot/screen/BootScreen.h"
#include "boot/screen/BootScreenState.h"
#include "engine/core/Memory.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/ScreenMode.h"
#include "toolkit/decoders/BmpToBlt.h"
#include "toolkit/decoders/JpegDecode.h"

namespace vexo {
namespace {

constexpr UINT64 kFitNumerator = 4;  // the scaled logo fits 4/10 of the screen each way
constexpr UINT64 kFitDenominator = 10;
constexpr UINT8 kCentreTop = 1;

VOID MergeIntoLogoArea(INT64 Left, INT64 Top, INT64 Right, INT64 Bottom) {
  LogoAreaBox &box = gBootScreen.LogoArea;
  if (box.Counter == 0) return;
  if (box.Counter == 1) {
    box.Left = Left;
    box.Top = Top;
    box.Right = Right;
    box.Bottom = Bottom;
  } else {
    // The box grows to the union of both rectangles: 100 to 300 merged with 250 to 500 spans 100
    // to 500.
    box.Left = Left < box.Left ? Left : box.Left;
    box.Top = Top < box.Top ? Top : box.Top;
    box.Right = Right > box.Right ? Right : box.Right;
    box.Bottom = Bottom > box.Bottom ? Bottom : box.Bottom;
  }
  // The counter stops at 0xFF, since wrapping to 0 would end the collecting and the next round at
  // 1 would replace the box.
  if (box.Counter < 0xFF) ++box.Counter;
}

// Decodes a BMP ("BM") or a JPEG (FF D8) into a new pool block of Height rows of Stride pixels.
EFI_STATUS DecodeImage(const UINT8 *Image, UINTN Size, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Blt, UINTN *Width,
                       UINTN *Height, UINTN *Stride) {
  // The format is told from the first two bytes, so anything shorter is refused before they are
  // read.
  if (Image == nullptr || Size < 2) return EFI_UNSUPPORTED;
  UINTN bltSize = 0;
  if (Image[0] == 'B' && Image[1] == 'M') {
    // The BMP converter reports no stride; its rows are packed, so the stride equals the width.
    // Height comes before width in both decoders' arguments.
    const EFI_STATUS status = toolkit::ConvertBmpToBlt(Image, Size, Blt, &bltSize, Height, Width);
    *Stride = *Width;
    return status;
  }
  if (Image[0] == 0xFF && Image[1] == 0xD8) return toolkit::JpegDecode(Image, Size, Blt, &bltSize, Height, Width, Stride);
  return EFI_UNSUPPORTED;
}

}  // namespace

VOID BlitImageAligned(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Image, UINT8 Mode, UINT64 Width, UINT64 Height, INT64 X,
                      INT64 Y, UINT64 Stride) {
  UINT64 screenWidth = 0, screenHeight = 0;
  // The status is not needed: a failed query leaves both sizes at 0, which the check below turns
  // into a return without drawing.
  GetScreenResolution(&screenWidth, &screenHeight);
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || Image == nullptr || screenWidth == 0 || screenHeight == 0) return;
  const INT64 W = (INT64)screenWidth, H = (INT64)screenHeight;
  ScreenPoint at = PlaceImage(Mode, W, H, (INT64)Width, (INT64)Height, X, Y);
  INT64 sourceX = 0, sourceY = 0;
  // An image starting left of the screen loses its hidden columns: 800 pixels placed at -50 on a
  // 640-wide screen are read from column 50, leaving 750, which the right-edge check then cuts to
  // 640. Rows are handled the same way.
  if (at.Left < 0) {
    sourceX = -at.Left;
    at.Left = 0;
  }
  if (at.Top < 0) {
    sourceY = -at.Top;
    at.Top = 0;
  }
  // The drawn part stays inside both the image and the screen.
  INT64 width = (INT64)Width - sourceX, height = (INT64)Height - sourceY;
  if (at.Left + width > W) width = W - at.Left;
  if (at.Top + height > H) height = H - at.Top;
  // Nothing is left when the image lies wholly off the screen; returning here also keeps it out of
  // the logo area.
  if (width <= 0 || height <= 0) return;
  gop->Blt(gop, const_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(Image), EfiBltBufferToVideo, (UINTN)sourceX,
           (UINTN)sourceY, (UINTN)at.Left, (UINTN)at.Top, (UINTN)width, (UINTN)height,
           Stride * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  // The clipped rectangle is merged, not the requested one, with Right and Bottom one past the
  // last pixel drawn.
  MergeIntoLogoArea(at.Left, at.Top, at.Left + width, at.Top + height);
}

VOID FillScreenRect(UINT64 Left, UINT64 Top, UINT64 Width, UINT64 Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL Colour) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  // Fills take effect only during quiet boot.
  if (gop == nullptr || !gPostManager.QuietBoot || Width == 0 || Height == 0) return;
  gop->Blt(gop, &Colour, EfiBltVideoFill, 0, 0, Left, Top, Width, Height, 0);
}

EFI_STATUS DrawImageFile(const UINT8 *Image, UINTN Size, UINT8 Mode, INT64 X, INT64 Y, BOOLEAN MayChangeMode,
                         UINT64 *Width, UINT64 *Height) {
  // The results are zeroed first, so on every early return the caller sees a size of 0 by 0, which
  // DrawPostLogo turns into no logo rows.
  if (Width != nullptr) *Width = 0;
  if (Height != nullptr) *Height = 0;
  LocateGop();
  if (gTextScreen.GraphicsOutput == nullptr) return EFI_UNSUPPORTED;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *decoded = nullptr;
  UINTN w = 0, h = 0, stride = 0;
  EFI_STATUS status = DecodeImage(Image, Size, &decoded, &w, &h, &stride);
  if (EFI_ERROR(status)) {
    FreeAndClear(&decoded);
    return status;
  }
  UINT64 W = 0, H = 0;
  GetScreenResolution(&W, &H);
  // Switching modes is for unscaled images that exceed the screen; with scaling on, the mode
  // stays. The resolution is read again because the switch may pick another size than the one
  // asked for.
  if (MayChangeMode && (w > W || h > H) && !gBootScreen.LogoScaleMode) {
    SetGopModeNearestTo(w, h);
    GetScreenResolution(&W, &H);
  }
  gBootScreen.SavedScreenWidth = W;
  gBootScreen.SavedScreenHeight = H;

  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *drawn = decoded;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *scaled = nullptr;
  // Scaling applies only while the logo area is being collected, so images drawn outside that
  // phase keep their own size even when the scale mode is set.
  if (gBootScreen.LogoArea.Counter != 0 && gBootScreen.LogoScaleMode) {
    const UINT64 boxWidth = W * kFitNumerator / kFitDenominator, boxHeight = H * kFitNumerator / kFitDenominator;
    UINT64 targetWidth = 0, targetHeight = 0;
    // Compares the aspect ratios without dividing, to find which side limits the fit. On 1920x1080
    // the box is 768x432: a 400x400 image is limited by height and becomes 432x432, a 1000x500 one
    // by width and becomes 768x384. Small images are therefore enlarged as well.
    if (w * boxHeight < h * boxWidth) {
      targetHeight = boxHeight;
      targetWidth = h == 0 ? 0 : H * w * kFitNumerator / kFitDenominator / h;
    } else {
      targetWidth = boxWidth;
      targetHeight = w == 0 ? 0 : W * h * kFitNumerator / kFitDenominator / w;
    }
    if (targetWidth != 0 && targetHeight != 0) {
      scaled = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(
          AllocateZeroPool(targetWidth * targetHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)));
    }
    // If the block cannot be allocated or a target side is 0, the decoded image is drawn at its
    // own size and the blit clips it.
    if (scaled != nullptr) {
      ScaleImageBilinear(decoded, w, h, scaled, targetWidth, targetHeight);
      drawn = scaled;
      w = targetWidth;
      h = targetHeight;
      stride = targetWidth;
    }
    // Puts the image's middle at 38.2 % of the height: on 1080 rows that is row 412, so a 432-row
    // image starts at 196. It uses the final height, so it has to follow the scaling.
    if (Mode == kCentreTop) Y = (INT64)H * kCentreLiftPerMille / 1000 - (INT64)h / 2;
  } else if (w > W || h > H) {
    // An unscaled image larger than the screen is skipped, yet reported as success with both sizes
    // still 0.
    FreeAndClear(&decoded);
    return EFI_SUCCESS;
  }
  BlitImageAligned(drawn, Mode, w, h, X, Y, stride);
  // Both blocks are freed only now because the drawn pointer refers to one of them during the
  // blit.
  FreeAndClear(&scaled);
  FreeAndClear(&decoded);
  if (Width != nullptr) *Width = w;
  if (Height != nullptr) *Height = h;
  return EFI_SUCCESS;
}

}  // namespace vexo
