/*
 * Implements UEFI Simple Text Output on a grid of character cells drawn into the simulated
 * display. The static entries recover the object from the protocol pointer and call the matching
 * method; OutputString feeds PutChar, which stores cells, draws them and advances the cursor,
 * scrolling at the bottom. The grid is maintained even while drawing is off, so SetDrawing can
 * repaint from it. Text output, clearing and cursor moves take the drawn cursor away first and
 * show it again at the end, because it holds saved pixels. Output is also mirrored to an optional
 * terminal as UTF-8 and escape sequences.
 */
#include "console/TextConsole.h"

#include <lib/Utf16.h>

#include <algorithm>

#include "console/Blt.h"
#include "console/TextPalette.h"

namespace vexo::host {
namespace {

struct TextModeShape {
  UINTN columns;
  UINTN rows;
};
// Modes 0-2; mode 3 is the largest grid the resolution allows, when it is larger still.
constexpr TextModeShape kFixedTextModes[] = {{80, 25}, {80, 50}, {100, 31}};
// Counts the mode numbers 0 to 3, including those the current resolution cannot show; QueryMode
// and SetMode answer EFI_UNSUPPORTED for these.
constexpr INT32 kTextModeCount = 4;
// In UTF-16 units, 1,048,576 of them; beyond that the oldest text is dropped.
constexpr size_t kTranscriptLimit = 1 << 20;

// Box-drawing and block glyphs are stretched to the full cell height so that lines join.
bool StretchesVertically(CHAR16 ch) { return ch >= 0x2500 && ch <= 0x259F; }

}  // namespace

TextConsole::TextConsole(GraphicsOutputDevice &display, GlyphLookup glyphs)
    : display_(display), glyphs_(std::move(glyphs)) {
  // The initialisers are positional and must follow the member order of the protocol structure.
  instance_.protocol = {ResetEntry,        OutputStringEntry, TestStringEntry,        QueryModeEntry,
                        SetModeEntry,      SetAttributeEntry, ClearScreenEntry,       SetCursorPositionEntry,
                        EnableCursorEntry, &mode_};
  instance_.owner = this;
  mode_.MaxMode = kTextModeCount;
  mode_.Attribute = EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK);
  mode_.CursorVisible = TRUE;
  // The callback holds this object's address, so the console has to be alive whenever the display
  // changes mode.
  display_.OnModeChange([this] { OnDisplayModeChange(); });
  // Comes last because it fills the cells with mode_.Attribute.
  ApplyGeometry(0);
}

// The cast relies on the protocol being the first member of Instance, so that both have the same
// address.
TextConsole *TextConsole::From(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This) {
  return This == nullptr ? nullptr : reinterpret_cast<Instance *>(This)->owner;
}

// Returns whether the mode fits the display. For modes 0 to 2 the size is written even when the
// answer is false, which ApplyGeometry relies on; for numbers above 3 the outputs stay untouched.
bool TextConsole::Geometry(UINTN mode, UINTN &columns, UINTN &rows) const {
  const UINTN maxColumns = display_.Width() / kCellWidth, maxRows = display_.Height() / kCellHeight;
  if (mode < std::size(kFixedTextModes)) {
    columns = kFixedTextModes[mode].columns;
    rows = kFixedTextModes[mode].rows;
    return columns <= maxColumns && rows <= maxRows;
  }
  if (mode != std::size(kFixedTextModes)) return false;
  columns = maxColumns;
  rows = maxRows;
  // Mode 3 has to be larger than mode 2: a display of 128 x 40 cells offers it, one of exactly 100
  // x 31 does not, as that is mode 2 already, and one of 90 x 40 is too narrow.
  return columns >= 100 && rows >= 31 && !(columns == 100 && rows == 31);
}

void TextConsole::ApplyGeometry(UINTN mode) {
  UINTN columns = 80, rows = 25;
  if (!Geometry(mode, columns, rows)) {
    // The wanted mode does not fit, so mode 0 is taken whether it fits or not; the call below is
    // made for its size, not its result.
    mode = 0;
    Geometry(0, columns, rows);
    // A screen smaller than 80 x 25 cells keeps what fits.
    columns = std::min<UINTN>(columns, std::max<UINT32>(1, display_.Width() / kCellWidth));
    // At least one row and one column remain, so the grid is not empty even on a tiny display.
    rows = std::min<UINTN>(rows, std::max<UINT32>(1, display_.Height() / kCellHeight));
  }
  columns_ = columns;
  rows_ = rows;
  const UINT32 areaW = static_cast<UINT32>(columns_) * kCellWidth, areaH = static_cast<UINT32>(rows_) * kCellHeight;
  // Centres the text area: 640 pixels of text on a display 1024 wide start at 192. The comparison
  // keeps the unsigned subtraction from wrapping.
  originX_ = display_.Width() > areaW ? (display_.Width() - areaW) / 2 : 0;
  originY_ = display_.Height() > areaH ? (display_.Height() - areaH) / 2 : 0;
  mode_.Mode = static_cast<INT32>(mode);
  mode_.CursorColumn = 0;
  mode_.CursorRow = 0;
  cells_.assign(columns_ * rows_, Cell{u' ', static_cast<UINT8>(mode_.Attribute)});
  // Only the flag is dropped. Saved pixels belong to the old layout, so a caller that wants them
  // back has to call HideCursor before this.
  cursorShown_ = false;
}

void TextConsole::OnDisplayModeChange() {
  // The new mode starts black and empty; the text grid follows the new resolution.
  ApplyGeometry(static_cast<UINTN>(mode_.Mode));
  if (drawing_ && mode_.CursorVisible) ShowCursor();
}

// While drawing is off, cells, cursor position and mirror still follow the output. Switching off
// removes the cursor so that it does not stay in a picture drawn by others; switching on redraws
// the text from the cells.
void TextConsole::SetDrawing(bool enabled) {
  if (enabled == drawing_) return;
  if (!enabled) HideCursor();
  drawing_ = enabled;
  if (drawing_) {
    Repaint();
    if (mode_.CursorVisible) ShowCursor();
  }
}

// The cursor is two rows of pixels in the cell's foreground colour; the pixels under it are
// kept and put back when it goes, unless something else drew there meanwhile (a logo, a
// restored screen), which then stays as it was drawn.
void TextConsole::ShowCursor() {
  // A second call would save the cursor's own ink as the pixels beneath it.
  if (!drawing_ || cursorShown_) return;
  FrameBuffer &fb = display_.Screen();
  // The place is remembered in pixels, so HideCursor finds it even after the cursor position has
  // changed.
  cursorX_ = CellX(mode_.CursorColumn);
  cursorY_ = CellY(mode_.CursorRow);
  // The ink of the cell under the cursor, so it shows on that cell's background.
  const size_t cell = (size_t)mode_.CursorRow * columns_ + (size_t)mode_.CursorColumn;
  const UINT8 attribute = cell < cells_.size() ? cells_[cell].attribute : (UINT8)mode_.Attribute;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL ink = kTextPalette[attribute & 0x0F];
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL paper = kTextPalette[(attribute >> 4) & 0x07];
  // Text in its own background colour would hide the cursor, so the ink is inverted: black on
  // black gets a white cursor.
  if (ink.Blue == paper.Blue && ink.Green == paper.Green && ink.Red == paper.Red) {
    ink = {(UINT8)~paper.Blue, (UINT8)~paper.Green, (UINT8)~paper.Red, 0};
  }
  size_t i = 0;
  for (UINT32 y = cursorY_ + kCellHeight - kCursorRows; y < cursorY_ + kCellHeight; ++y) {
    for (UINT32 x = cursorX_; x < cursorX_ + kCellWidth; ++x, ++i) {
      // The index i still advances for pixels off the screen, so both cursor loops pair each saved
      // pixel with the same place.
      if (x >= fb.Width() || y >= fb.Height()) continue;
      cursorUnder_[i] = fb.At(x, y);
      fb.At(x, y) = ink;
    }
  }
  cursorInk_ = ink;
  cursorShown_ = true;
  fb.Touch();
}

void TextConsole::HideCursor() {
  if (!cursorShown_) return;
  cursorShown_ = false;
  FrameBuffer &fb = display_.Screen();
  size_t i = 0;
  for (UINT32 y = cursorY_ + kCellHeight - kCursorRows; y < cursorY_ + kCellHeight; ++y) {
    for (UINT32 x = cursorX_; x < cursorX_ + kCellWidth; ++x, ++i) {
      if (x >= fb.Width() || y >= fb.Height()) continue;
      auto &p = fb.At(x, y);
      // A pixel that no longer has the cursor's ink was drawn over by something else and is left
      // alone.
      if (p.Blue == cursorInk_.Blue && p.Green == cursorInk_.Green && p.Red == cursorInk_.Red) p = cursorUnder_[i];
    }
  }
  fb.Touch();
}

void TextConsole::DrawCell(UINTN column, UINTN row) {
  if (!drawing_) return;
  const Cell &cell = cells_[row * columns_ + column];
  if (cell.ch == kWideTail) return;  // drawn with its left half
  static constexpr UnifontGlyph kBlank{8, {}};
  const UnifontGlyph *found = glyphs_ ? glyphs_(cell.ch) : nullptr;
  // A character without a glyph shows as a question mark; if that has none either, the cell is
  // drawn blank.
  if (found == nullptr && cell.ch != u' ' && glyphs_) found = glyphs_(u'?');
  const UnifontGlyph &glyph = found != nullptr ? *found : kBlank;
  // A wide glyph in the last column is cut to its left half instead of running into the margin.
  const UINT32 width = glyph.width == 16 && column + 1 < columns_ ? 16 : 8;
  const auto fg = kTextPalette[cell.attribute & 0x0F];
  const auto bg = kTextPalette[(cell.attribute >> 4) & 0x07];
  const bool stretch = StretchesVertically(cell.ch);
  FrameBuffer &fb = display_.Screen();
  const UINT32 x0 = CellX(column), y0 = CellY(row);
  for (UINT32 r = 0; r < kCellHeight; ++r) {
    if (y0 + r >= fb.Height()) break;
    // Ordinary glyphs sit two rows below the cell top; stretched ones map 19 rows onto 16.
    int source = stretch ? static_cast<int>(r * 16 / kCellHeight) : static_cast<int>(r) - 2;
    // Of the 19 cell rows, an ordinary glyph fills rows 2 to 17 and leaves 0, 1 and 18 as
    // background. A stretched one fills them all: rows 0 and 1 both give source row 0, and row 18
    // gives 18 * 16 / 19 = 15.
    UINT16 bits = source >= 0 && source < 16 ? glyph.rows[source] : 0;
    // Moves narrow glyphs into the high byte, so that 0x8000 is the leftmost pixel for both
    // widths.
    if (glyph.width == 8) bits = static_cast<UINT16>(bits << 8);
    auto *out = fb.Row(y0 + r) + x0;
    for (UINT32 c = 0; c < width && x0 + c < fb.Width(); ++c) {
      out[c] = (bits & (0x8000 >> c)) ? fg : bg;
    }
  }
  fb.Touch();
}

// The screen around the text area takes the background too, as a firmware text console clears
// the whole display: a picture drawn before (the logo) does not frame the text.
void TextConsole::ClearMargins() {
  FrameBuffer &fb = display_.Screen();
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL paper = kTextPalette[(mode_.Attribute >> 4) & 0x07];
  const UINT32 right = CellX(columns_), bottom = CellY(rows_);
  for (UINT32 y = 0; y < fb.Height(); ++y) {
    const bool textRow = y >= originY_ && y < bottom;
    for (UINT32 x = 0; x < fb.Width(); ++x) {
      if (textRow && x >= originX_ && x < right) {
        // Skips the text area in one step; the loop's increment then continues at the first pixel
        // of the right margin.
        x = right - 1;
        continue;
      }
      fb.At(x, y) = paper;
    }
  }
  fb.Touch();
}

// Blanks up to count cells of one row, stopping at the right edge.
void TextConsole::FillCells(UINTN column, UINTN row, UINTN count, UINT8 attribute) {
  for (UINTN i = 0; i < count && column + i < columns_; ++i) {
    cells_[row * columns_ + column + i] = Cell{u' ', attribute};
    DrawCell(column + i, row);
  }
}

void TextConsole::Repaint() {
  for (UINTN r = 0; r < rows_; ++r)
    for (UINTN c = 0; c < columns_; ++c) DrawCell(c, r);
}

void TextConsole::ScrollUp() {
  // Moving towards the front is valid for overlapping ranges. The last row keeps its old cells
  // until FillCells blanks it below.
  std::move(cells_.begin() + static_cast<std::ptrdiff_t>(columns_), cells_.end(), cells_.begin());
  if (drawing_) {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL unused{};
    // Pixels are copied, not redrawn from the cells, so a visible cursor would be copied along;
    // OutputString hides it beforehand.
    BltOnFrameBuffer(display_.Screen(), &unused, EfiBltVideoToVideo, originX_, originY_ + kCellHeight, originX_,
                     originY_, columns_ * kCellWidth, (rows_ - 1) * kCellHeight, 0);
  }
  FillCells(0, rows_ - 1, columns_, static_cast<UINT8>(mode_.Attribute));
}

// Moves down only and keeps the column; a return to column 0 has to come from a carriage return or
// from the wrapping code in PutChar.
void TextConsole::NewLine() {
  if (static_cast<UINTN>(mode_.CursorRow) + 1 < rows_) {
    ++mode_.CursorRow;
  } else {
    ScrollUp();
  }
}

// Returns false only for a character without a glyph, which is still stored and takes one cell.
bool TextConsole::PutChar(CHAR16 ch) {
  switch (ch) {
    case CHAR_CARRIAGE_RETURN:
      mode_.CursorColumn = 0;
      return true;
    case CHAR_LINEFEED:
      NewLine();
      return true;
    case CHAR_BACKSPACE:
      // Backspace moves the cursor without erasing, and stops at column 0 instead of going back a
      // row.
      if (mode_.CursorColumn > 0) --mode_.CursorColumn;
      return true;
    case CHAR_NULL:
      return true;
    default:
      break;
  }
  const UnifontGlyph *glyph = glyphs_ ? glyphs_(ch) : nullptr;
  const bool known = glyph != nullptr;
  const UINTN width = known && glyph->width == 16 ? 2 : 1;
  // A wide character does not start in the last column: at column 79 of 80 it moves to the next
  // row first.
  if (width == 2 && static_cast<UINTN>(mode_.CursorColumn) + 1 >= columns_) {
    mode_.CursorColumn = 0;
    NewLine();
  }
  const UINTN col = static_cast<UINTN>(mode_.CursorColumn), row = static_cast<UINTN>(mode_.CursorRow);
  cells_[row * columns_ + col] = Cell{ch, static_cast<UINT8>(mode_.Attribute)};
  // The marker holds the right half's place; DrawCell and ScreenLines skip it.
  if (width == 2) cells_[row * columns_ + col + 1] = Cell{kWideTail, static_cast<UINT8>(mode_.Attribute)};
  DrawCell(col, row);
  mode_.CursorColumn += static_cast<INT32>(width);
  // The wrap happens as soon as the last column is filled, so a character written to the bottom
  // right cell scrolls the screen.
  if (static_cast<UINTN>(mode_.CursorColumn) >= columns_) {
    mode_.CursorColumn = 0;
    NewLine();
  }
  return known;
}

EFI_STATUS TextConsole::OutputString(const CHAR16 *text) {
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  HideCursor();
  bool allKnown = true;
  std::u16string written;
  for (const CHAR16 *p = text; *p != 0; ++p) {
    // PutChar stands first in the condition so that it still runs after an unknown character has
    // made allKnown false.
    allKnown = PutChar(*p) && allKnown;
    written.push_back(*p);
  }
  transcript_ += written;
  if (transcript_.size() > kTranscriptLimit) transcript_.erase(0, transcript_.size() - kTranscriptLimit);
  Mirror(Utf16ToUtf8(written));
  if (drawing_ && mode_.CursorVisible) ShowCursor();
  // A warning, not an error: the whole string has been written.
  return allKnown ? EFI_SUCCESS : EFI_WARN_UNKNOWN_GLYPH;
}

// Draws nothing and stops at the first character without a glyph; the control characters that
// PutChar handles itself need none.
EFI_STATUS TextConsole::TestString(const CHAR16 *text) const {
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  for (const CHAR16 *p = text; *p != 0; ++p) {
    if (*p == CHAR_CARRIAGE_RETURN || *p == CHAR_LINEFEED || *p == CHAR_BACKSPACE) continue;
    if (!glyphs_ || glyphs_(*p) == nullptr) return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS TextConsole::Reset() {
  // Set before SetMode, whose clearing uses this colour.
  mode_.Attribute = EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK);
  MirrorAttribute();
  return SetMode(0);
}

EFI_STATUS TextConsole::SetMode(UINTN mode) {
  UINTN columns, rows;
  // Checked before anything changes, so a refused mode leaves the screen and the current mode as
  // they were.
  if (mode >= static_cast<UINTN>(mode_.MaxMode) || !Geometry(mode, columns, rows)) return EFI_UNSUPPORTED;
  HideCursor();
  ApplyGeometry(mode);
  if (drawing_) {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
    BltOnFrameBuffer(display_.Screen(), &black, EfiBltVideoFill, 0, 0, 0, 0, display_.Width(), display_.Height(), 0);
  }
  return ClearScreen();
}

EFI_STATUS TextConsole::SetAttribute(UINTN attribute) {
  // Bits 0 to 3 are the foreground and bits 4 to 6 the background: 0x1F, white on blue, passes,
  // while 0x80 is refused. Cells already written keep their colours.
  if ((attribute | 0x7F) != 0x7F) return EFI_UNSUPPORTED;
  mode_.Attribute = static_cast<INT32>(attribute);
  MirrorAttribute();
  return EFI_SUCCESS;
}

EFI_STATUS TextConsole::ClearScreen() {
  HideCursor();
  for (UINTN r = 0; r < rows_; ++r) FillCells(0, r, columns_, static_cast<UINT8>(mode_.Attribute));
  if (drawing_) ClearMargins();
  mode_.CursorColumn = 0;
  mode_.CursorRow = 0;
  // Clears the terminal and sends its cursor to the top left, to match the position set above.
  Mirror("\x1b[2J\x1b[H");
  if (drawing_ && mode_.CursorVisible) ShowCursor();
  return EFI_SUCCESS;
}

EFI_STATUS TextConsole::SetCursorPosition(UINTN column, UINTN row) {
  // Positions count from 0, so column 80 of an 80-column mode is refused and the cursor stays
  // where it was.
  if (column >= columns_ || row >= rows_) return EFI_UNSUPPORTED;
  HideCursor();
  mode_.CursorColumn = static_cast<INT32>(column);
  mode_.CursorRow = static_cast<INT32>(row);
  MirrorCursor();
  if (drawing_ && mode_.CursorVisible) ShowCursor();
  return EFI_SUCCESS;
}

EFI_STATUS TextConsole::EnableCursor(bool visible) {
  HideCursor();
  // Remembered even while drawing is off; SetDrawing consults it when drawing resumes.
  mode_.CursorVisible = visible ? TRUE : FALSE;
  Mirror(visible ? "\x1b[?25h" : "\x1b[?25l");
  if (drawing_ && visible) ShowCursor();
  return EFI_SUCCESS;
}

// Returns one UTF-8 string for each row, without trailing spaces. A blank row gives an empty
// string, so the index in the result is the row number.
std::vector<std::string> TextConsole::ScreenLines() const {
  std::vector<std::string> lines;
  for (UINTN r = 0; r < rows_; ++r) {
    std::u16string row;
    for (UINTN c = 0; c < columns_; ++c) {
      const CHAR16 ch = cells_[r * columns_ + c].ch;
      if (ch != kWideTail) row.push_back(ch);
    }
    while (!row.empty() && row.back() == u' ') row.pop_back();
    lines.push_back(Utf16ToUtf8(row));
  }
  return lines;
}

void TextConsole::Mirror(const std::string &bytes) {
  // A null stream means that no mirror is in use.
  if (mirror_ == nullptr || bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), mirror_);
  std::fflush(mirror_);
}

void TextConsole::MirrorAttribute() {
  const int fg = mode_.Attribute & 0x0F, bg = (mode_.Attribute >> 4) & 0x07;
  // Bit 3 of the foreground selects the bright codes: light grey (7) counts from 30, white (15)
  // from 90. The leading 0 resets what an earlier sequence set.
  Mirror("\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]) + ";" +
         std::to_string(40 + kAnsiColour[bg]) + "m");
}

void TextConsole::MirrorCursor() {
  // Terminals count from 1 and take the row first: column 5, row 2 is sent as 3;6.
  Mirror("\x1b[" + std::to_string(mode_.CursorRow + 1) + ";" + std::to_string(mode_.CursorColumn + 1) + "H");
}

EFI_STATUS EFIAPI TextConsole::ResetEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN) {
  TextConsole *self = From(This);
  return self ? self->Reset() : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::OutputStringEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *String) {
  TextConsole *self = From(This);
  return self ? self->OutputString(String) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::TestStringEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *String) {
  TextConsole *self = From(This);
  return self ? self->TestString(String) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::QueryModeEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN ModeNumber,
                                              UINTN *Columns, UINTN *Rows) {
  TextConsole *self = From(This);
  if (self == nullptr || Columns == nullptr || Rows == nullptr) return EFI_INVALID_PARAMETER;
  // The size goes to locals first, so the caller's variables stay untouched when the mode is
  // refused.
  UINTN c, r;
  if (ModeNumber >= static_cast<UINTN>(self->mode_.MaxMode) || !self->Geometry(ModeNumber, c, r)) {
    return EFI_UNSUPPORTED;
  }
  *Columns = c;
  *Rows = r;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI TextConsole::SetModeEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN ModeNumber) {
  TextConsole *self = From(This);
  return self ? self->SetMode(ModeNumber) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::SetAttributeEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Attribute) {
  TextConsole *self = From(This);
  return self ? self->SetAttribute(Attribute) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::ClearScreenEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This) {
  TextConsole *self = From(This);
  return self ? self->ClearScreen() : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::SetCursorPositionEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Column,
                                                      UINTN Row) {
  TextConsole *self = From(This);
  return self ? self->SetCursorPosition(Column, Row) : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI TextConsole::EnableCursorEntry(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, BOOLEAN Visible) {
  TextConsole *self = From(This);
  // BOOLEAN is an integer type, so any non-zero value counts as visible.
  return self ? self->EnableCursor(Visible != FALSE) : EFI_INVALID_PARAMETER;
}

}  // namespace vexo::host
