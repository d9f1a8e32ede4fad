/*
 * Keeps the text screen image, its shadow, the geometry and the dirty row range. Drawing changes
 * the image and marks rows; a flush compares the two images inside that range and then empties it.
 * Cells are packed row after row with the column count as stride, so a new geometry changes which
 * cell a position means in both images.
 */
#include "engine/text/ScreenBuffer.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {

TextScreenState gTextScreen;

VOID ResetTextScreenState() { gTextScreen = {}; }

VOID SetTextGeometry(UINT64 Columns, UINT64 Rows) {
  // One zero replaces both values, so a half-known size is not mixed with the fallback.
  if (Columns == 0 || Rows == 0) {
    Columns = kFallbackTextColumns;
    Rows = kFallbackTextRows;
  }
  if (Columns > kMaxTextColumns) Columns = kMaxTextColumns;
  // At 80 columns and 50 rows, 4000 cells would be needed; 3100 / 80 leaves 38 rows.
  if (Rows * Columns > kScreenCells) Rows = kScreenCells / Columns;
  gTextScreen.Columns = Columns;
  gTextScreen.Rows = Rows;
}

namespace {

VOID ClearImage(ScreenBuffer *image, UINT8 attribute) {
  image->Signature = kLiveScreenSignature;
  std::memset(image->Attributes, attribute, sizeof(image->Attributes));
  for (CHAR16 &c : image->Characters) c = u' ';
}

}  // namespace

EFI_STATUS AllocateScreenBuffers(UINT8 Attribute) {
  FreeAndClear(&gTextScreen.Shadow);
  gTextScreen.Shadow = static_cast<ScreenBuffer *>(AllocateZeroPool(sizeof(ScreenBuffer)));
  FreeAndClear(&gTextScreen.Screen);
  gTextScreen.Screen = static_cast<ScreenBuffer *>(AllocateZeroPool(sizeof(ScreenBuffer)));
  // If just one allocation worked, that block stays in its slot and the next call frees it.
  if (gTextScreen.Shadow == nullptr || gTextScreen.Screen == nullptr) return EFI_OUT_OF_RESOURCES;
  ClearImage(gTextScreen.Screen, Attribute);
  return EFI_SUCCESS;
}

VOID ClearScreenBuffer() {
  if (gTextScreen.Screen != nullptr) ClearImage(gTextScreen.Screen, kClearedAttribute);
}

VOID ClearScreenAndConsole() {
  ClearScreenBuffer();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST ? gST->ConOut : nullptr;
  if (out != nullptr) {
    out->EnableCursor(out, FALSE);
    out->SetAttribute(out, kClearedAttribute);
    out->ClearScreen(out);
    // The console now shows the cleared image: the next flush compares against that, so a
    // screen drawn again as before is written again.
    if (gTextScreen.Screen != nullptr && gTextScreen.Shadow != nullptr) {
      std::memcpy(gTextScreen.Shadow, gTextScreen.Screen, sizeof(ScreenBuffer));
    }
  }
  MarkAllRowsDirty();
}

VOID MarkRowsDirty(UINT64 First, UINT64 Last) {
  UINT64 &first = gTextScreen.DirtyFirstRow;
  UINT64 &last = gTextScreen.DirtyLastRow;
  // The range grows to cover old and new rows: 5 to 7 followed by 2 to 3 gives 2 to 7, row 4
  // included.
  first = first == kNoDirtyRow ? First : (First < first ? First : first);
  last = last == kNoDirtyRow ? Last : (Last > last ? Last : last);
}

VOID MarkAllRowsDirty() { MarkRowsDirty(0, gTextScreen.Rows - 1); }

VOID InvalidateShadow() {
  // Zero differs from the blank that a cleared image holds, so even empty cells compare as
  // changed.
  if (gTextScreen.Shadow != nullptr) std::memset(gTextScreen.Shadow, 0, sizeof(ScreenBuffer));
}

ScreenBuffer *SaveTextScreen() {
  if (gTextScreen.Screen == nullptr) return nullptr;
  auto *saved = static_cast<ScreenBuffer *>(AllocateZeroPool(sizeof(ScreenBuffer)));
  if (saved == nullptr) return nullptr;
  std::memcpy(saved, gTextScreen.Screen, sizeof(ScreenBuffer));
  saved->Signature = kSavedScreenSignature;
  return saved;
}

VOID RestoreTextScreen(ScreenBuffer *Saved) {
  if (Saved == nullptr || Saved->Signature != kSavedScreenSignature) return;
  // The saved block is used up even when there is no image to restore it to.
  if (gTextScreen.Screen == nullptr || gTextScreen.Shadow == nullptr) {
    FreePoolBlock(Saved);
    return;
  }
  std::memset(gTextScreen.Shadow, 0, sizeof(ScreenBuffer));
  std::memcpy(gTextScreen.Screen, Saved, sizeof(ScreenBuffer));
  // The copy brought the saved signature along, so the live one has to be put back.
  gTextScreen.Screen->Signature = kLiveScreenSignature;
  MarkAllRowsDirty();
  FlushScreenBuffer();
  FreePoolBlock(Saved);
}

}  // namespace vexo
