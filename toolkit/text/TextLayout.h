// The text layout of a text widget: breaks a text into lines for a rectangle by its wrap mode,
// draws it with the colours of its ESC colour sequences, records the lines it laid out (at most
// kMaxLines) and places the edit caret. The layout keeps a copy of the text without colour
// sequences; the text as given stays the caller's and must live until the next SetText.
#pragma once

#include <uefi/Uefi.h>

#include "gfx/Canvas.h"
#include "gfx/Geometry.h"
#include "gfx/Paint.h"

#include <memory>

namespace vexo::toolkit {

// 0 one line broken at a word, 1 word-wrapped lines, 2 one line cut at a character,
// 3 character-wrapped lines.
enum : UINT8 { kWrapOneLineWord = 0, kWrapWords = 1, kWrapOneLineChar = 2, kWrapChars = 3 };
// CaretIndexAtX modes: the caret moving up or down into the line.
enum : UINT32 { kCaretGoingUp = 3, kCaretGoingDown = 4 };

class CTextLayout {
 public:
  static constexpr UINTN kMaxLines = 50;
  static constexpr float kCaretHeight = 16;

  CTextLayout() = default;
  CTextLayout(const CTextLayout &) = delete;
  CTextLayout &operator=(const CTextLayout &) = delete;

  // Keeps the text and the paint and makes the copy without colour sequences (the previous
  // copy is freed). EFI_OUT_OF_RESOURCES leaves the layout empty.
  EFI_STATUS SetText(const CHAR16 *Text, UINTN Length, const gfx::Paint *Paint);
  // Lines needed at the rectangle's width (0 when the width is not above 0).
  UINTN CountLines() const;
  // CountLines x the line height.
  float GetTextHeight() const;
  float LineHeight() const;
  // Draws the text into the rectangle and records the line table.
  VOID Draw(gfx::Canvas &Canvas);
  VOID DrawCaret(gfx::Canvas &Canvas, UINTN Line);
  // The caret index in the line under x; modes kCaretGoingUp and kCaretGoingDown differ at
  // the line's end.
  UINTN CaretIndexAtX(UINT32 Mode, UINTN Line, float X) const;
  UINTN NearestCaretIndex(UINTN Line, float X) const;

  // What the last draw laid out (offsets into Text()): line ends less a final newline or blank.
  UINTN LineCount() const { return lineCount_; }
  // Offsets of a table of an earlier text are kept inside the current one.
  UINT64 LineStart(UINTN Line) const { return lineStarts_[Line] < length_ ? lineStarts_[Line] : length_; }
  UINT64 LineEnd(UINTN Line) const { return lineEnds_[Line] < length_ ? lineEnds_[Line] : length_; }
  float LineBaseline(UINTN Line) const { return baselines_[Line]; }
  float LineX(UINTN Line) const { return lineX_[Line]; }
  // False for a line laid out but not drawn (wholly above the canvas).
  BOOLEAN LineDrawn(UINTN Line) const { return drawn_[Line]; }

  const CHAR16 *Text() const { return text_.get(); }
  UINTN Length() const { return length_; }

  gfx::Rect Rect{};
  float SpacingFactor = 1.0f;
  float SpacingExtra = 4.0f;
  UINT8 WrapMode = kWrapWords;
  UINT8 VerticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
  BOOLEAN CaretVisible = FALSE;
  UINT16 CaretIndex = 0;
  // Off for a pass that keeps one colour (the shadow).
  BOOLEAN ColorSequences = TRUE;
  const gfx::Paint *Paint = nullptr;

 private:
  // Units of the line that starts at Position, by the wrap mode.
  UINTN BreakLine(const CHAR16 *Text, UINTN Position) const;
  float LineOrigin(float Width) const;
  INT32 Width(UINT64 From, UINT64 To) const;
  UINTN GrowPrefix(UINTN Line, float X, INT32 *Width) const;

  std::unique_ptr<CHAR16[]> text_;  // without colour sequences, terminated
  UINTN length_ = 0;
  const CHAR16 *given_ = nullptr;
  UINTN givenLength_ = 0;
  UINT16 currentLine_ = 0;
  UINTN lineCount_ = 0;
  UINT64 lineEnds_[kMaxLines] = {};
  UINT64 lineStarts_[kMaxLines] = {};
  float baselines_[kMaxLines] = {};
  float lineX_[kMaxLines] = {};
  BOOLEAN drawn_[kMaxLines] = {};
};

}  // namespace vexo::toolkit
