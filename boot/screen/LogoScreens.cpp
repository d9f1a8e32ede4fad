// The three logo screens: the text boot screen with the board logo above the text, the
// quiet-boot logo screen with the badges and the setup prompt, and the large-screen logo.
#include <uefi/FirmwareVolume2.h>
#include <uefi/OemBadging.h>

#include "boot/flow/BootFlowHooks.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/screen/BootLogoTable.h"
#include "boot/screen/BootScreen.h"
#include "boot/screen/BootScreenState.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/PostTextArea.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/ScreenMode.h"

namespace vexo {
namespace {

constexpr UINT64 kCellWidth = 8;
constexpr UINT64 kCellHeight = 19;
constexpr UINT8 kPlaceLeftTop = 0;
constexpr UINT8 kPlaceCentreTop = 1;
constexpr UINT8 kPlaceCentreBottom = 5;
constexpr UINT8 kPlaceCentre = 8;
constexpr UINT32 kPromptForeground = 0x989898;
constexpr UINTN kPromptBottomGap = 60;
// Badge providers hand out images one call at a time; a provider that never ends is cut off.
constexpr UINT32 kMaxBadgesPerProvider = 64;

UINT8 ReadQuietBootSetting() {
  UINTN size = 0;
  auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(u"OzrVynSetup", &kEngineSetupVariableGuid, nullptr, &size));
  // A missing variable, or one too short to contain the selector byte, reads as 0.
  const UINT8 value = bytes != nullptr && size > kScreenModeSelectorByte ? bytes[kScreenModeSelectorByte] : 0;
  FreeAndClear(&bytes);
  return value;
}

// Draws every image of every badging provider; Status receives the last draw's status.
VOID DrawBadges(bool *FirstImage, EFI_STATUS *Status) {
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_OEM_BADGING_PROTOCOL_GUID), nullptr,
                                        &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    auto *badging = ProtocolOf<EFI_OEM_BADGING_PROTOCOL>(handles[i], EFI_OEM_BADGING_PROTOCOL_GUID);
    if (badging == nullptr) continue;
    // Each provider starts again at instance 0; GetImage advances the value itself, so it must
    // persist between calls.
    UINT32 instance = 0;
    for (UINT32 n = 0; n < kMaxBadgesPerProvider; ++n) {
      EFI_BADGING_FORMAT format = EfiBadgingFormatUnknown;
      UINT8 *image = nullptr;
      UINTN size = 0, x = 0, y = 0;
      EFI_BADGING_DISPLAY_ATTRIBUTE attribute = EfiBadgingDisplayAttributeCenter;
      // Any error ends this provider, including the one that reports no more images. Only the
      // first image of the whole screen may change the graphics mode, since a later switch would
      // disturb what is already drawn.
      if (EFI_ERROR(badging->GetImage(badging, &instance, &format, &image, &size, &attribute, &x, &y))) break;
      *Status = DrawImageFile(image, size, (UINT8)attribute, (INT64)x, (INT64)y, *FirstImage,
                              &gBootScreen.LastLogoWidth, &gBootScreen.LastLogoHeight);
      *FirstImage = false;
      FreeAndClear(&image);
    }
  }
  FreeAndClear(&handles);
}

VOID PublishLogoArea() {
  UINT8 *bmp = CaptureLogoAreaBmp();
  if (bmp == nullptr) return;
  const LogoAreaBox &box = gBootScreen.LogoArea;
  // The box keeps its coordinates after collecting has ended, and its corner becomes the image
  // offset. A successful install takes over the bitmap; after a failure it is still owned here and
  // is freed.
  if (EFI_ERROR(InstallBootLogoTable((UINT64)(UINTN)bmp, (UINT32)box.Left, (UINT32)box.Top))) FreeAndClear(&bmp);
}

}  // namespace

EFI_STATUS ReadLogoFile(const EFI_GUID *File, VOID **Buffer, UINTN *Size) {
  *Buffer = nullptr;
  *Size = 0;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID),
                                              nullptr, &count, &handles);
  if (EFI_ERROR(status)) return status;
  status = ReadFirmwareVolumeSection(File, Buffer, Size, count, handles);
  // A failed read hands no partial buffer back to the caller.
  if (EFI_ERROR(status)) FreeAndClear(Buffer);
  return status;
}

VOID DrawPostLogo() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST != nullptr ? gST->ConOut : nullptr;
  if (out == nullptr) return;
  // A state beyond TransientBox is left alone, so redrawing does not move the boot back; the same
  // comparison further down then limits such a call to clearing the screen and withdrawing the
  // logo table.
  if (gPostState <= (UINT64)PostState::TransientBox) SetPostState(PostState::TextScreen);
  if (gPostConsole.ConsoleControl != nullptr) {
    gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenText);
  }
  UINTN columns = 0, rows = 0;
  if (EFI_ERROR(QueryCurrentTextMode(out, &columns, &rows))) {
    SetTextGeometry(kFallbackTextColumns, kFallbackTextRows);
  } else if (rows > gTextScreen.Rows && columns > gTextScreen.Columns) {
    SelectTextMode();
  }
  out->EnableCursor(out, FALSE);
  out->SetAttribute(out, kClearedAttribute);
  out->ClearScreen(out);
  if (gPostState > (UINT64)PostState::TransientBox) {
    InvalidateBootLogoTable();
    return;
  }
  UINT64 logoRows = 0;
  UINT64 screenWidth = 0, screenHeight = 0;
  GetScreenResolution(&screenWidth, &screenHeight);
  if (gTextScreen.GraphicsOutput != nullptr && screenWidth != 0) {
    const UINT64 areaWidth = gTextScreen.Columns * kCellWidth, areaHeight = gTextScreen.Rows * kCellHeight;
    // Centres the text grid on the screen, so the logo lines up with the text: 100 columns are 800
    // pixels, which on a 1920-pixel screen start at 560.
    const INT64 left = ((INT64)screenWidth - (INT64)areaWidth) / 2, top = ((INT64)screenHeight - (INT64)areaHeight) / 2;
    VOID *file = nullptr;
    UINTN size = 0;
    UINT64 width = 0, height = 0;
    if (!EFI_ERROR(ReadLogoFile(&TEXT_SCREEN_LOGO_FILE_GUID, &file, &size))) {
      // The mode may not change here, because the position was worked out for the current
      // resolution.
      DrawImageFile(static_cast<UINT8 *>(file), size, kPlaceLeftTop, left, top, FALSE, &width, &height);
    }
    FreeAndClear(&file);
    InvalidateBootLogoTable();
    // Rounds up to whole text rows, so a logo 60 pixels high takes 4 rows of 19 and one of 57
    // takes 3. If no logo was drawn the height is 0 and the text is shifted by 0 rows.
    logoRows = (height + kCellHeight - 1) / kCellHeight;
  }
  out->EnableCursor(out, FALSE);
  ShiftTextRegion(logoRows);
  RunHook(HookId::HOOK_POST_LOGO_DRAWN, EmptyMethod);
}

VOID DrawQuietBootLogo() {
  VOID *file = nullptr;
  UINTN size = 0;
  const bool haveFile = !EFI_ERROR(ReadLogoFile(&FULL_SCREEN_LOGO_FILE_GUID, &file, &size));
  UINT8 placement = kPlaceCentre;
  // This setting picks between two layouts: a logo scaled to the screen and placed centre-top, or
  // an unscaled one in the centre. The scale mode must be set before drawing, as DrawImageFile
  // reads it.
  if (ReadQuietBootSetting() == kEdidModeChoice) {
    gBootScreen.LogoScaleMode = 1;
    ChooseScreenMode();
    placement = kPlaceCentreTop;
  } else {
    gBootScreen.LogoScaleMode = 0;
  }
  // Starting at 1 makes the first blit replace the box of an earlier screen. File logo and badges
  // then grow it together, and the reset to 0 after the badges stops later drawing from changing
  // it.
  gBootScreen.LogoArea.Counter = 1;
  // Starting from success means the prompt still appears when there is neither a logo file nor a
  // badge. Otherwise the last image drawn decides, so a failed last badge suppresses the prompt
  // and the publishing.
  EFI_STATUS status = EFI_SUCCESS;
  bool firstImage = true;
  if (haveFile) {
    status = DrawImageFile(static_cast<UINT8 *>(file), size, placement, 0, 0, TRUE, &gBootScreen.LastLogoWidth,
                           &gBootScreen.LastLogoHeight);
    firstImage = false;
  }
  FreeAndClear(&file);
  DrawBadges(&firstImage, &status);
  gBootScreen.LogoArea.Counter = 0;

  UINT64 width = 0, height = 0;
  // The resolution is read after the images because drawing them may have changed the mode.
  GetScreenResolution(&width, &height);
  if (!EFI_ERROR(status)) {
    // Publishing comes before the prompt is drawn, so the prompt is not part of the captured area.
    if (gBootScreen.LogoScaleMode) PublishLogoArea();
    // Both sides must be below the large-screen limits; a 3840x1600 screen gets no prompt.
    if (width < kUhdWidth && height < kUhdHeight && gPostManagerProtocol.DrawPostText != nullptr) {
      gPostManagerProtocol.DrawPostText(const_cast<CHAR16 *>(u"Please press DEL or F2 to enter UEFI BIOS setting"), 0,
                                        kPromptBottomGap, kPlaceCentreBottom, kPromptForeground, 0);
    }
  }
  // Replaces what DrawImageFile recorded, and also covers the case where no image was drawn.
  gBootScreen.SavedScreenWidth = width;
  gBootScreen.SavedScreenHeight = height;
}

VOID DrawUhdScreenLogo() {
  UINT64 width = 0, height = 0;
  GetScreenResolution(&width, &height);
  // The opposite of the prompt's size test in DrawQuietBootLogo, so reaching either limit is
  // enough for the large logo.
  if (width < kUhdWidth && height < kUhdHeight) return;
  VOID *file = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadLogoFile(&LARGE_SCREEN_LOGO_FILE_GUID, &file, &size))) return;
  // With scaling off, an image that is too large may switch the graphics mode. The flag stays 0
  // afterwards, until DrawQuietBootLogo sets it again.
  gBootScreen.LogoScaleMode = 0;
  DrawImageFile(static_cast<UINT8 *>(file), size, kPlaceCentreBottom, 0, 0, TRUE, nullptr, nullptr);
  FreeAndClear(&file);
}

VOID RedrawBootScreen() {
  if (gST == nullptr || gST->ConOut == nullptr) return;
  const PostState state = CurrentPostState();
  if (state != PostState::Logo && state != PostState::HotKeyWait && state != PostState::TextScreen) return;
  // The box's console reset went back to the first text mode: the boot's own mode returns, so
  // later boxes and menus are centred on the grid the console really has.
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  UINTN columns = 0, rows = 0;
  // The grid is compared with what the console reports for its current mode, and nothing is
  // selected if that query fails or both sizes agree.
  if (out->Mode != nullptr && !EFI_ERROR(out->QueryMode(out, (UINTN)out->Mode->Mode, &columns, &rows)) &&
      (columns != gTextScreen.Columns || rows != gTextScreen.Rows)) {
    SelectTextMode();
  }
  // Quiet boot without Graphics Output falls through to the text screen.
  if (gPostManager.QuietBoot && gTextScreen.GraphicsOutput != nullptr) {
    if (gPostConsole.ConsoleControl != nullptr) {
      gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenGraphics);
    }
    // The order matters: the quiet-boot logo sets the scale mode and collects the logo area, and
    // the large logo then turns scaling off and is drawn on top without entering that area.
    DrawQuietBootLogo();
    DrawUhdScreenLogo();
    return;
  }
  DrawPostLogo();
}

}  // namespace vexo
