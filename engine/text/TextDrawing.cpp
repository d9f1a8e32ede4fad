/*
 * Paints characters and attributes into the cells of gTextScreen.Screen; without that image
 * nothing is drawn. Text and frames end in DrawTextAt, which interprets inline colour sequences,
 * while FillBoxArea writes cells itself. Wrapped drawing runs from WrapText through SplitDrawLines
 * to one DrawTextAt per line. Boxes are filled first and framed afterwards with attribute 0, which
 * keeps the filled colours.
 */
#include "engine/text/TextDrawing.h"

#include <uefi/SimpleText.h>

#include "engine/core/ColorSequences.h"
#include "engine/core/DisplayWidth.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/text/ScreenBuffer.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

constexpr CHAR16 kNarrowMarker = 0xFFF0;
constexpr CHAR16 kWideMarker = 0xFFF1;
constexpr UINT8 kNotGiven = 255;

// ANSI colour codes by UEFI colour index.
constexpr UINT8 kAnsiForeground[8] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr UINT8 kAnsiBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};

UINT8 ColorIndex(const UINT8 (&table)[8], UINT8 code) {
  for (UINT8 i = 0; i < 8; ++i) {
    if (table[i] == code) return i;
  }
  return 0;
}

// The attribute a colour sequence gives, starting from the drawing call's attribute.
UINT8 SequenceAttribute(UINT8 base, UINT8 bright, UINT8 foreground, UINT8 background) {
  UINT8 attribute = base;
  if (background != kNotGiven) attribute = (UINT8)((attribute & 0x0F) | (ColorIndex(kAnsiBackground, background) << 4));
  if (foreground != kNotGiven) attribute = (UINT8)((attribute & 0xF0) | ColorIndex(kAnsiForeground, foreground));
  // Brightness comes last because a new foreground replaces the whole low nibble, bit 3 included.
  // With base 0x1F, foreground 31 is index 4 and gives 0x14; bright 1 then makes it 0x1C.
  if (bright != kNotGiven) attribute = (UINT8)((attribute & ~0x08) | (bright ? 0x08 : 0));
  return attribute;
}

bool IsBreak(CHAR16 c) { return c == u'\n' || c == u'\r'; }

}  // namespace

UINTN TextCells(const CHAR16 *Text) { return GetStringDisplayWidth(Text) / kNarrowCellUnits; }

// Attribute 0 means the cells keep the attributes they have. Text is clipped at the end of the
// cell array only, not at the end of the row, so callers keep it within the row.
VOID DrawTextAt(UINTN Column, UINTN Row, const CHAR16 *Text, UINT8 Attribute) {
  ScreenBuffer *image = gTextScreen.Screen;
  if (image == nullptr || Row >= gTextScreen.Rows || Text == nullptr || Text[0] == 0) return;
  const UINTN cells = TextCells(Text);
  if (cells == 0) return;
  UINTN cell = CellIndex(Column, Row);
  if (Attribute != 0) {
    // Filled ahead because the loop below sets just the first cell of a wide character; the second
    // gets its attribute here.
    for (UINTN i = cell; i < cell + cells && i < kScreenCells; ++i) image->Attributes[i] = Attribute;
  }
  UINT8 running = Attribute;
  for (const CHAR16 *p = Text; *p != 0 && cell < kScreenCells; ++p) {
    if (*p == kNarrowMarker || *p == kWideMarker) continue;
    UINT8 bright = kNotGiven, foreground = kNotGiven, background = kNotGiven;
    const UINTN closing = ParseColorSequence(p, &bright, &foreground, &background);
    if (closing != 0) {
      // Each sequence starts again from the call's attribute, so colours of an earlier sequence do
      // not carry over.
      running = SequenceAttribute(Attribute, bright, foreground, background);
      // The result is the offset of the closing unit; the loop's own increment steps past it.
      p += closing;
      continue;
    }
    image->Characters[cell] = *p;
    if (running != 0) image->Attributes[cell] = running;
    cell += IsWideCharacter(*p) ? 2 : 1;
  }
}

VOID DrawAlignedText(UINTN Left, UINTN End, UINTN Row, TextAlignment Alignment, const CHAR16 *Text,
                     UINT8 Attribute) {
  const UINTN width = TextCells(Text);
  if (width == 0) return;
  CHAR16 *copy = DuplicateWideString(Text);
  if (copy == nullptr) return;
  UINTN start = Left;
  if (Alignment == TextAlignment::Centre) {
    if (End > Left && width < End - Left) {
      // Left 10, End 30 and width 6 give 10 + (30 - 6 - 10) / 2 = 17.
      start = Left + (End - width - Left) / 2;
    } else if (End > Left && End - Left < StrLen16(copy)) {
      copy[End - Left] = 0;
    }
  } else if (Alignment == TextAlignment::Right && width < End) {
    // The start never falls before Left: End 30 and width 6 give 24, but a Left of 26 wins.
    start = End - width < Left ? Left : End - width;
  }
  DrawTextAt(start, Row, copy, Attribute);
  FreePoolBlock(copy);
}

// A trailing break adds no empty line, so "a\n" gives one entry here but counts as two in
// CountTextLines.
std::vector<std::u16string> SplitDrawLines(const CHAR16 *Text) {
  std::vector<std::u16string> lines;
  if (Text == nullptr) return lines;
  const CHAR16 *p = Text;
  while (*p != 0) {
    const CHAR16 *start = p;
    while (*p != 0 && !IsBreak(*p)) ++p;
    lines.emplace_back(start, (UINTN)(p - start));
    if (*p == 0) break;
    ++p;
    if (IsBreak(*p)) ++p;
  }
  return lines;
}

UINTN CountTextLines(const CHAR16 *Text) {
  if (Text == nullptr || Text[0] == 0) return 0;
  UINTN lines = 1;
  for (const CHAR16 *p = Text; *p != 0; ++p) {
    if (*p == u'\n') ++lines;
  }
  return lines;
}

VOID DrawFormattedText(UINTN Column, UINTN Row, UINTN Width, UINTN MaxLines, const CHAR16 *Text, UINT8 Attribute) {
  if (Text == nullptr) return;
  UINT16 count = 0;
  CHAR16 *wrapped = WrapText(Text, Width, &count);
  if (wrapped == nullptr) return;
  const std::vector<std::u16string> lines = SplitDrawLines(wrapped);
  for (UINTN i = 0; i < lines.size() && i < MaxLines; ++i) DrawTextAt(Column, Row + i, lines[i].c_str(), Attribute);
  FreePoolBlock(wrapped);
}

// CR LF, LF and a lone CR each end a paragraph, and an empty paragraph stays as an empty line. The
// count is zeroed first, so a failed call reports no lines.
CHAR16 *WrapText(const CHAR16 *Text, UINTN Width, UINT16 *LineCount) {
  if (LineCount != nullptr) *LineCount = 0;
  if (Text == nullptr) return nullptr;
  std::u16string out;
  UINT16 count = 0;
  CHAR16 prefix[kColorSequenceChars] = {};

  auto emit = [&](const std::u16string &line) {
    // A line opening with its own colour sequence needs no prefix; others repeat the remembered
    // one, since each line is later drawn by a separate DrawTextAt call.
    if (prefix[0] != 0 && ParseColorSequence(line.c_str(), nullptr, nullptr, nullptr) == 0) out += prefix;
    out += line;
    out += u'\n';
    ++count;
    CopyColorSequence(line.c_str(), prefix);
  };

  const CHAR16 *p = Text;
  while (*p != 0) {
    const CHAR16 *start = p;
    while (*p != 0 && !IsBreak(*p)) ++p;
    std::u16string rest(start, (UINTN)(p - start));
    if (*p == u'\r' && p[1] == u'\n') ++p;
    if (*p != 0) ++p;
    for (;;) {
      if (TextCells(rest.c_str()) <= Width) {
        emit(rest);
        break;
      }
      UINTN fit = CountCharsInCells(rest.c_str(), Width);
      if (fit == 0) fit = 1;  // a width no character fits still moves on
      UINTN space = 0;
      // Looks back for the last space in the part that fits: "hello world" at width 8 breaks at
      // index 5 into "hello" and "world", dropping the space. Index 0 is left out, as a break
      // there would emit an empty line. Without a space the text is cut at fit.
      for (UINTN i = fit - 1; i >= 1; --i) {
        if (rest[i] == u' ') {
          space = i;
          break;
        }
      }
      if (space != 0) {
        emit(rest.substr(0, space));
        rest.erase(0, space + 1);
      } else {
        emit(rest.substr(0, fit));
        rest.erase(0, fit);
      }
      if (rest.empty()) break;
    }
  }

  auto *result = static_cast<CHAR16 *>(AllocateZeroPool((out.size() + 1) * sizeof(CHAR16)));
  if (result == nullptr) return nullptr;
  for (UINTN i = 0; i < out.size(); ++i) result[i] = out[i];
  if (LineCount != nullptr) *LineCount = count;
  return result;
}

VOID FillBoxArea(UINTN Column, UINTN Row, UINTN Width, UINTN Height, UINT8 Attribute) {
  ScreenBuffer *image = gTextScreen.Screen;
  if (image == nullptr) return;
  const UINT64 lastRow = gTextScreen.Rows - 1;
  const UINT64 lastColumn = gTextScreen.Columns - 1;
  for (UINTN r = Row; r < Row + Height && r < lastRow; ++r) {
    // A wide character starting one cell left of the box would have its right half covered, so it
    // is blanked.
    if (Column > 0 && Column <= lastColumn && gTextScreen.Shadow != nullptr &&
        IsWideCharacter(gTextScreen.Shadow->Characters[CellIndex(Column - 1, r)])) {
      image->Characters[CellIndex(Column - 1, r)] = u' ';
    }
    for (UINTN c = Column; c < Column + Width && c < lastColumn; ++c) {
      image->Characters[CellIndex(c, r)] = u' ';
      image->Attributes[CellIndex(c, r)] = Attribute;
    }
  }
}

VOID DrawBox(UINTN Column, UINTN Row, UINTN Width, UINTN Height, UINT8 Attribute, BOOLEAN Frame, BOOLEAN Shadow) {
  // The shadow goes first, two columns right and one row down, so the box covers all but its right
  // and bottom edges. Attribute 0 is a real value here, black on black.
  if (Shadow) FillBoxArea(Column + 2, Row + 1, Width, Height, 0);
  FillBoxArea(Column, Row, Width, Height, Attribute);
  if (Frame && Width != 0) DrawFrameLines(Column, Row, Width, Height);
}

VOID DrawFrameLines(UINTN Column, UINTN Row, UINTN Width, UINTN Height) {
  if (Height == 0) return;
  const UINTN inner = Width > 2 ? Width - 2 : 0;
  std::u16string top(1, BOXDRAW_DOWN_RIGHT), bottom(1, BOXDRAW_UP_RIGHT);
  top.append(inner, BOXDRAW_HORIZONTAL);
  bottom.append(inner, BOXDRAW_HORIZONTAL);
  top += BOXDRAW_DOWN_LEFT;
  bottom += BOXDRAW_UP_LEFT;
  DrawTextAt(Column, Row, top.c_str(), 0);
  const CHAR16 side[2] = {BOXDRAW_VERTICAL, 0};
  // Only rows between top and bottom get sides; with Height 1 the bottom line overwrites the top.
  for (UINTN r = Row + 1; r + 1 < Row + Height; ++r) {
    DrawTextAt(Column, r, side, 0);
    DrawTextAt(Column + (Width > 0 ? Width - 1 : 0), r, side, 0);
  }
  DrawTextAt(Column, Row + Height - 1, bottom.c_str(), 0);
}

VOID DrawSeparator(UINTN Column, UINTN Row, UINTN Width, BOOLEAN RightEnd) {
  std::u16string line(1, BOXDRAW_VERTICAL_RIGHT);
  line.append(Width > 2 ? Width - 2 : 0, BOXDRAW_HORIZONTAL);
  if (RightEnd) line += BOXDRAW_VERTICAL_LEFT;
  DrawTextAt(Column, Row, line.c_str(), 0);
}

VOID UpperCaseWide(CHAR16 *Text, UINTN Count) {
  if (Text == nullptr) return;
  for (UINTN i = 0; i < Count; ++i) {
    if (Text[i] >= u'a' && Text[i] <= u'z') Text[i] = (CHAR16)(Text[i] - u'a' + u'A');
  }
}

}  // namespace vexo
