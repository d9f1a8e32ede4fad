/*
 * Picks a graphics mode for the boot display, and also holds an image scaler and the routine that
 * fills version and title strings. The mode choice takes the first display with a device path,
 * asks its EDID for a preferred size when the setup variable allows it, and searches the mode list
 * for the best match. The three parts share no state with each other.
 */
#include "engine/text/ScreenMode.h"

#include <uefi/DevicePath.h>
#include <uefi/Edid.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr UINT32 kFallbackWidth = 1024;
constexpr UINT32 kFallbackHeight = 768;
constexpr UINTN kBuildYear = 0x2018;  // "2018", digit by digit, for a %04x field

template <class T>
T *HandleInterface(EFI_HANDLE handle, const EFI_GUID &guid) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(handle, const_cast<EFI_GUID *>(&guid), &interface))) return nullptr;
  return static_cast<T *>(interface);
}

// The panel's preferred size from the EDID, or 0 x 0; false when the EDID choice is off.
bool NativeSize(EFI_HANDLE handle, UINT32 *width, UINT32 *height) {
  *width = *height = 0;
  // A display without EDID data returns true with size 0 x 0, which sends the caller to the
  // fallback mode. False is kept for leaving the mode alone.
  auto *edid = HandleInterface<EFI_EDID_ACTIVE_PROTOCOL>(handle, EFI_EDID_ACTIVE_PROTOCOL_GUID);
  if (edid == nullptr) return true;
  UINT8 setup[kOzrVynSetupSize] = {};
  UINTN size = sizeof(setup);
  EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(u"OzrVynSetup"),
                                       const_cast<EFI_GUID *>(&kEngineSetupVariableGuid), nullptr, &size, setup);
  // The size check ensures that the selector byte really came from the variable and is not the
  // zero the buffer started with. A variable larger than the buffer makes GetVariable fail and
  // also ends here.
  if (EFI_ERROR(status) || size <= kScreenModeSelectorByte || setup[kScreenModeSelectorByte] != kEdidModeChoice) {
    return false;
  }
  if (edid->Edid == nullptr || edid->SizeOfEdid < EDID_BLOCK_SIZE) return true;
  UINT8 block[EDID_BLOCK_SIZE];
  std::memcpy(block, edid->Edid, sizeof(block));
  // Without this flag the size stays 0 x 0. Each dimension is a low byte plus four upper bits
  // taken from a high nibble: for a width of 1920, bytes 0x80 and 0x70 give 128 + 256 * 7.
  if ((block[EDID_FEATURE_SUPPORT] & EDID_PREFERRED_TIMING_MODE) == 0) return true;
  *width = block[56] + 256u * (block[58] >> 4);
  *height = block[59] + 256u * (block[61] >> 4);
  return true;
}

}  // namespace

VOID ChooseScreenMode() {
  if (gBS == nullptr) return;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID),
                                        nullptr, &count, &handles))) {
    return;
  }
  EFI_HANDLE display = nullptr;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = nullptr;
  for (UINTN i = 0; i < count && display == nullptr; ++i) {
    // Display handles without a device path are passed over; the first one with both protocols
    // wins.
    if (HandleInterface<VOID>(handles[i], EFI_DEVICE_PATH_PROTOCOL_GUID) == nullptr) continue;
    gop = HandleInterface<EFI_GRAPHICS_OUTPUT_PROTOCOL>(handles[i], EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID);
    if (gop != nullptr) display = handles[i];
  }
  if (display == nullptr || gop->Mode == nullptr) {
    gBS->FreePool(handles);
    return;
  }
  UINT32 nativeWidth = 0, nativeHeight = 0;
  // With the EDID choice off, the current mode is kept and the screen is just blacked out.
  if (!NativeSize(display, &nativeWidth, &nativeHeight)) {
    ClearGraphicsScreen();
    gBS->FreePool(handles);
    return;
  }
  const bool known = nativeWidth != 0 && nativeHeight != 0;
  // Minus one means not found, as mode 0 is a valid match. Later matches replace earlier ones, so
  // the highest mode number is kept.
  INT64 exact = -1, sameShape = -1, fallback = -1;
  for (UINT32 mode = 0; mode < gop->Mode->MaxMode; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *info = nullptr;
    if (EFI_ERROR(gop->QueryMode(gop, mode, &size, &info)) || info == nullptr) continue;
    const UINT64 w = info->HorizontalResolution, h = info->VerticalResolution;
    // QueryMode allocates this block for the caller, so both sizes are read out before it is
    // freed.
    gBS->FreePool(info);
    if (known && w == nativeWidth && h == nativeHeight) exact = mode;
    // Cross-multiplying compares the shapes without rounding: for 1920 x 1080 against 1280 x 720
    // both products are 1382400.
    if (known && (UINT64)nativeWidth * h == (UINT64)nativeHeight * w) sameShape = mode;
    if (w == kFallbackWidth && h == kFallbackHeight) fallback = mode;
  }
  // An exact size beats the same shape, and that beats 1024 x 768. With no native size only the
  // last one counts, and with no match the mode stays as it is.
  const INT64 chosen = !known ? fallback : exact >= 0 ? exact : sameShape >= 0 ? sameShape : fallback;
  if (chosen >= 0 && !EFI_ERROR(gop->SetMode(gop, (UINT32)chosen))) ClearGraphicsScreen();
  gBS->FreePool(handles);
}

VOID ScaleImageBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Source, UINTN SourceWidth, UINTN SourceHeight,
                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Destination, UINTN DestinationWidth,
                        UINTN DestinationHeight) {
  if (DestinationHeight == 0 || DestinationWidth == 0 || Source == nullptr || Destination == nullptr ||
      SourceWidth == 0 || SourceHeight == 0) {
    return;
  }
  // Steps are in 1/256 of a source pixel. Enlarging 100 columns to 200 gives a step of 128, so
  // column 3 is at 384: source pixel 1, halfway to pixel 2.
  const UINTN xStep = SourceWidth * 256 / DestinationWidth;
  const UINTN yStep = SourceHeight * 256 / DestinationHeight;
  for (UINTN r = 0; r < DestinationHeight; ++r) {
    const UINTN y = r * yStep, Y = y / 256, fy = y % 256;
    const UINTN Y0 = Y < SourceHeight ? Y : SourceHeight - 1;
    // In the last row or column the neighbour is the pixel itself, so nothing past the source is
    // read.
    const UINTN Y1 = Y0 + 1 < SourceHeight ? Y0 + 1 : Y0;
    for (UINTN c = 0; c < DestinationWidth; ++c) {
      const UINTN x = c * xStep, X = x / 256, fx = x % 256;
      const UINTN X0 = X < SourceWidth ? X : SourceWidth - 1;
      const UINTN X1 = X0 + 1 < SourceWidth ? X0 + 1 : X0;
      const UINT8 *P = &Source[Y0 * SourceWidth + X0].Blue;
      const UINT8 *R = &Source[Y0 * SourceWidth + X1].Blue;
      const UINT8 *B = &Source[Y1 * SourceWidth + X0].Blue;
      const UINT8 *D = &Source[Y1 * SourceWidth + X1].Blue;
      UINT8 *out = &Destination[r * DestinationWidth + c].Blue;
      // Covers the three colour bytes starting at Blue; the fourth byte of the destination pixel
      // is left as it was.
      for (UINTN k = 0; k < 3; ++k) {
        const INT64 top = 256 * (INT64)P[k] + (INT64)fx * ((INT64)R[k] - P[k]);
        const INT64 bottom = 256 * (INT64)B[k] + (INT64)fx * ((INT64)D[k] - B[k]);
        // Both blends carry a factor of 256, hence the division by 65536. Halfway between 0 and
        // 200, with equal rows, top and bottom are 25600 and the result is 100. Signed arithmetic
        // is needed because a difference can be negative.
        out[k] = (UINT8)((256 * top + (INT64)fy * (bottom - top)) / 65536);
      }
    }
  }
}

// Uses the package's strings 4 and 3 as format templates and stores the results under the same
// ids, language by language.
VOID FillBuildYear() {
  const EFI_HII_HANDLE own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  for (const PlatformLanguage &language : gHiiStrings.Languages) {
    const CHAR16 *code = language.WideCode.c_str();
    CHAR16 *version = GetHiiString(kOwnPackageList, 4, code);
    // A missing or empty string ends the whole pass, including the languages after this one.
    if (version == nullptr || version[0] == 0) {
      FreeAndClear(&version);
      return;
    }
    CHAR16 text[kPrintfStringChars];
    // The stored string is the format, so its placeholders must match these four arguments in
    // order and width in every language.
    FormatWideText(text, version, (UINTN)2, (UINTN)23, (UINTN)4678, kBuildYear);
    FreeAndClear(&version);
    SetHiiStringForLanguage(own, 4, code, text);
    CHAR16 *title = GetHiiString(kOwnPackageList, 3, code);
    if (title == nullptr || title[0] == 0) {
      FreeAndClear(&title);
      return;
    }
    FormatWideText(text, title, kBuildYear);
    FreeAndClear(&title);
    SetHiiStringForLanguage(own, 3, code, text);
  }
}

}  // namespace vexo
