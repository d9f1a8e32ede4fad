// What the boot screen draws with Graphics Output: image files in the nine placement modes,
// the text and quiet-boot logo screens, the large-screen logo, saving and restoring the screen
// and the 24-bit copy of the logo area that the boot-logo table publishes.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID FULL_SCREEN_LOGO_FILE_GUID = {
    0x7bb28b99, 0x61bb, 0x11d5, {0x9a, 0x5d, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};
inline constexpr EFI_GUID TEXT_SCREEN_LOGO_FILE_GUID = {
    0x63819805, 0x67bb, 0x46ef, {0xaa, 0x8d, 0x15, 0x24, 0xa1, 0x9a, 0x01, 0xe4}};
inline constexpr EFI_GUID LARGE_SCREEN_LOGO_FILE_GUID = {
    0x88eab212, 0xc64f, 0x4de0, {0xb8, 0x3c, 0x0d, 0xbe, 0x61, 0x4e, 0xea, 0xcc}};

// A centred small image sits with its middle 38.2 % down the screen.
inline constexpr INT64 kCentreLiftPerMille = 382;
inline constexpr UINT64 kUhdWidth = 3840;
inline constexpr UINT64 kUhdHeight = 2160;

struct ScreenPoint {
  INT64 Left;
  INT64 Top;
};

// Top-left corner of a Width x Height image on a ScreenWidth x ScreenHeight screen in placement
// Mode (the OEM badging display attributes 0-9; other values place at X, Y).
ScreenPoint PlaceImage(UINT8 Mode, INT64 ScreenWidth, INT64 ScreenHeight, INT64 Width, INT64 Height, INT64 X,
                       INT64 Y);

EFI_STATUS GetScreenResolution(UINT64 *Width, UINT64 *Height);
EFI_STATUS SetGopModeNearestTo(UINT64 Width, UINT64 Height);

EFI_STATUS DrawImageFile(const UINT8 *Image, UINTN Size, UINT8 Mode, INT64 X, INT64 Y, BOOLEAN MayChangeMode,
                         UINT64 *Width, UINT64 *Height);
VOID BlitImageAligned(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Image, UINT8 Mode, UINT64 Width, UINT64 Height, INT64 X,
                      INT64 Y, UINT64 Stride);
VOID FillScreenRect(UINT64 Left, UINT64 Top, UINT64 Width, UINT64 Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL Colour);

VOID DrawPostLogo();
VOID DrawQuietBootLogo();
VOID DrawUhdScreenLogo();
// The boot screen drawn again after a box on the text console took it away (a drive's
// password prompt): the quiet-boot logo with its badges and the hot-key prompt, or the text
// boot screen; nothing once the boot has gone past the logo.
VOID RedrawBootScreen();

EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveGraphicsScreen(UINT64 *Width, UINT64 *Height);
VOID RestoreGraphicsScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved, UINT64 Width, UINT64 Height);
// Goes back to the mode of the last saved screen size when the current mode differs.
VOID RestoreSavedResolution();

// A new boot-services block holding a 24-bit BMP of the logo area, or NULL.
UINT8 *CaptureLogoAreaBmp();

// The first RAW section of a firmware-volume file in a new pool block (caller frees).
EFI_STATUS ReadLogoFile(const EFI_GUID *File, VOID **Buffer, UINTN *Size);

}  // namespace vexo
