// The console text mode that matches the geometry, and clearing the graphics screen.
#include "engine/core/EngineGlobals.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {

// Takes the first mode whose size equals gTextScreen. Without a console it reports success and
// leaves the geometry alone.
EFI_STATUS SelectTextMode() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST ? gST->ConOut : nullptr;
  if (out == nullptr || out->Mode == nullptr) return EFI_SUCCESS;
  out->Reset(out, FALSE);
  const UINTN maxMode = out->Mode->MaxMode > 0 ? (UINTN)out->Mode->MaxMode : 0;
  // Mode numbers run from 0 to maxMode - 1, so maxMode stands for no match: SetMode rejects it and
  // the fallback below runs.
  UINTN chosen = maxMode;
  for (UINTN mode = 0; mode < maxMode; ++mode) {
    UINTN columns = 0, rows = 0;
    if (EFI_ERROR(out->QueryMode(out, mode, &columns, &rows))) continue;
    if (columns == gTextScreen.Columns && rows == gTextScreen.Rows) {
      chosen = mode;
      break;
    }
  }
  EFI_STATUS status = out->SetMode(out, chosen);
  if (EFI_ERROR(status)) {
    // The geometry changes along with the mode, so later drawing does not use the size that could
    // not be set.
    SetTextGeometry(kFallbackTextColumns, kFallbackTextRows);
    status = out->SetMode(out, 0);
  }
  return status;
}

// Mode is signed and negative when none is set, so it is checked before the cast to UINTN.
EFI_STATUS QueryCurrentTextMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out, UINTN *Columns, UINTN *Rows) {
  if (Out == nullptr || Out->Mode == nullptr || Out->Mode->Mode < 0 || Out->Mode->Mode >= Out->Mode->MaxMode) {
    return EFI_NOT_READY;
  }
  return Out->QueryMode(Out, (UINTN)Out->Mode->Mode, Columns, Rows);
}

VOID ClearGraphicsScreen() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || gop->Mode == nullptr || gop->Mode->Info == nullptr) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
  // A video fill reads just one pixel from the buffer, so a single zeroed pixel blackens the whole
  // screen.
  gop->Blt(gop, &black, EfiBltVideoFill, 0, 0, 0, 0, gop->Mode->Info->HorizontalResolution,
           gop->Mode->Info->VerticalResolution, 0);
}

}  // namespace vexo
