// Simple Text Output drawn onto the Graphics Output frame buffer in 8 x 19 cells, centred on
// the screen, with a shadow of every cell (for screenshots' text and scripted checks) and an
// optional mirror to a terminal in ANSI sequences.
#pragma once

#include <uefi/SimpleText.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/GraphicsOutput.h"
#include "font/Unifont.h"

namespace vexo::host {

inline constexpr UINT32 kCellWidth = 8;
inline constexpr UINT32 kCellHeight = 19;

// The system font: the glyph of a character, or nullptr when it has none.
using GlyphLookup = std::function<const UnifontGlyph *(CHAR16)>;

class TextConsole {
 public:
  TextConsole(GraphicsOutputDevice &display, GlyphLookup glyphs = Glyph);
  TextConsole(const TextConsole &) = delete;
  TextConsole &operator=(const TextConsole &) = delete;

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Protocol() { return &instance_.protocol; }

  // Mode geometry for the current resolution; false when the mode does not fit the screen.
  bool Geometry(UINTN mode, UINTN &columns, UINTN &rows) const;
  UINTN Columns() const { return columns_; }
  UINTN Rows() const { return rows_; }
  // Pixel position of the top-left corner of a cell.
  UINT32 CellX(UINTN column) const { return originX_ + static_cast<UINT32>(column) * kCellWidth; }
  UINT32 CellY(UINTN row) const { return originY_ + static_cast<UINT32>(row) * kCellHeight; }

  // In graphics mode (console control) text lands only in the shadow; switching back to text
  // mode repaints the text area from it.
  void SetDrawing(bool enabled);
  bool Drawing() const { return drawing_; }

  void SetMirror(std::FILE *terminal) { mirror_ = terminal; }

  // The screen's text, one UTF-8 line per row with trailing blanks cut, and every text ever
  // written since power-on.
  std::vector<std::string> ScreenLines() const;
  const std::u16string &Transcript() const { return transcript_; }

  EFI_STATUS Reset();
  EFI_STATUS OutputString(const CHAR16 *text);
  EFI_STATUS TestString(const CHAR16 *text) const;
  EFI_STATUS SetMode(UINTN mode);
  EFI_STATUS SetAttribute(UINTN attribute);
  EFI_STATUS ClearScreen();
  EFI_STATUS SetCursorPosition(UINTN column, UINTN row);
  EFI_STATUS EnableCursor(bool visible);

 private:
  struct Instance {
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL protocol;  // first: This points here
    TextConsole *owner;
  };
  struct Cell {
    CHAR16 ch = u' ';
    UINT8 attribute = EFI_LIGHTGRAY;
  };
  static constexpr CHAR16 kWideTail = 0xFFFF;  // the right half of a double-width glyph

  static TextConsole *From(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This);
  static EFI_STATUS EFIAPI ResetEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN ExtendedVerification);
  static EFI_STATUS EFIAPI OutputStringEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *String);
  static EFI_STATUS EFIAPI TestStringEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *String);
  static EFI_STATUS EFIAPI QueryModeEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN ModeNumber, UINTN *Columns,
                                          UINTN *Rows);
  static EFI_STATUS EFIAPI SetModeEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN ModeNumber);
  static EFI_STATUS EFIAPI SetAttributeEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Attribute);
  static EFI_STATUS EFIAPI ClearScreenEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This);
  static EFI_STATUS EFIAPI SetCursorPositionEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Column, UINTN Row);
  static EFI_STATUS EFIAPI EnableCursorEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN Visible);

  void ApplyGeometry(UINTN mode);
  void OnDisplayModeChange();
  bool PutChar(CHAR16 ch);
  void NewLine();
  void ScrollUp();
  void DrawCell(UINTN column, UINTN row);
  void FillCells(UINTN column, UINTN row, UINTN count, UINT8 attribute);
  void ClearMargins();
  void Repaint();
  void ShowCursor();
  void HideCursor();
  void Mirror(const std::string &bytes);
  void MirrorAttribute();
  void MirrorCursor();

  GraphicsOutputDevice &display_;
  GlyphLookup glyphs_;
  Instance instance_{};
  SIMPLE_TEXT_OUTPUT_MODE mode_{};
  UINTN columns_ = 80;
  UINTN rows_ = 25;
  UINT32 originX_ = 0;
  UINT32 originY_ = 0;
  std::vector<Cell> cells_;
  bool drawing_ = true;
  static constexpr UINT32 kCursorRows = 2;
  bool cursorShown_ = false;  // whether the cursor is currently drawn on screen
  UINT32 cursorX_ = 0, cursorY_ = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL cursorInk_{};
  std::array<EFI_GRAPHICS_OUTPUT_BLT_PIXEL, kCellWidth * kCursorRows> cursorUnder_{};
  std::FILE *mirror_ = nullptr;
  std::u16string transcript_;
};

}  // namespace vexo::host
