// The text screen image that text-mode drawing goes into before it reaches the console, the
// shadow of what the console shows, the text geometry and the dirty row range.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo {

inline constexpr UINTN kScreenCells = 3100;  // 100 columns x 31 rows at most
inline constexpr UINT64 kMaxTextColumns = 100;
inline constexpr UINT64 kMaxTextRows = 31;
inline constexpr UINT64 kFallbackTextColumns = 80;
inline constexpr UINT64 kFallbackTextRows = 24;
inline constexpr UINT64 kNoDirtyRow = 0xFFFF;
inline constexpr UINT8 kClearedAttribute = 0x07;
inline constexpr UINT32 kLiveScreenSignature = 0x54434153;   // "SACT"
inline constexpr UINT32 kSavedScreenSignature = 0x56415353;  // "SSAV"

#pragma pack(push, 1)
struct ScreenBuffer {
  UINT32 Signature;
  UINT8 Attributes[kScreenCells];
  CHAR16 Characters[kScreenCells];
};
#pragma pack(pop)
static_assert(sizeof(ScreenBuffer) == 9304);
static_assert(offsetof(ScreenBuffer, Attributes) == 4);
static_assert(offsetof(ScreenBuffer, Characters) == 3104);

struct TextScreenState {
  ScreenBuffer *Screen = nullptr;  // the current image; all drawing writes here
  ScreenBuffer *Shadow = nullptr;  // what the console shows
  UINT64 Rows = kMaxTextRows;
  UINT64 Columns = kMaxTextColumns;
  UINT64 DirtyFirstRow = kNoDirtyRow;
  UINT64 DirtyLastRow = kNoDirtyRow;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput = nullptr;  // the boot screen's display, once known
};
extern TextScreenState gTextScreen;
VOID ResetTextScreenState();

// The one place the geometry is set: a size whose rows x columns would exceed the planes is
// cut to fit (columns at most 100, then as many rows as the planes hold).
VOID SetTextGeometry(UINT64 Columns, UINT64 Rows);

// Frees and re-allocates both images (the shadow zero-filled), then clears the current one
// with Attribute. EFI_OUT_OF_RESOURCES when either allocation fails.
EFI_STATUS AllocateScreenBuffers(UINT8 Attribute);
VOID ClearScreenBuffer();
// Clears the image and the console, and marks every row dirty.
VOID ClearScreenAndConsole();
VOID MarkRowsDirty(UINT64 First, UINT64 Last);
VOID MarkAllRowsDirty();
// Fills the shadow with zeros so that the next flush rewrites every dirty row.
VOID InvalidateShadow();

// A new block with a copy of the image, signed "SSAV"; the caller owns it. NULL when out of memory.
ScreenBuffer *SaveTextScreen();
// Puts a saved copy back on the screen and frees it; a block without "SSAV" is ignored.
VOID RestoreTextScreen(ScreenBuffer *Saved);

// Brings the console up to date with the image; only changed stretches are written.
VOID FlushScreenBuffer();
// The fallback: rows First to Last cell by cell; the shadow and dirty range stay as they are.
VOID FlushScreenCells(UINT64 First, UINT64 Last);

// Puts the console into the mode of the geometry, else 80 x 24 in mode 0.
EFI_STATUS SelectTextMode();
// The size of the console's current text mode. EFI_NOT_READY when the console has no mode set
// (Mode->Mode is -1 until a first SetMode): a console is never asked about mode -1, which some
// index without a check.
EFI_STATUS QueryCurrentTextMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out, UINTN *Columns, UINTN *Rows);
// Fills the whole Graphics Output screen with black.
VOID ClearGraphicsScreen();

inline UINTN CellIndex(UINT64 Column, UINT64 Row) { return (UINTN)(Row * gTextScreen.Columns + Column); }

}  // namespace vexo
