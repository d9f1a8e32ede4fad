// The flush: compares the image with the shadow row by row and writes only what changed,
// skipping unchanged stretches longer than 10 cells inside changed rows.
#include <cstring>

#include "engine/core/DisplayWidth.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// Unchanged stretches up to this length are written along with their surroundings instead of being
// skipped.
constexpr UINTN kShortRun = 10;

// Console state of one flush: the attribute last set and where the last written run ended.
struct FlushCursor {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out;
  // Holds one row of characters and a terminator, reused for each run.
  CHAR16 *Text;
  bool AttributeSet = false;
  UINT8 Attribute = 0;
  bool HaveEnd = false;
  UINT64 EndRow = 0;
  UINT64 EndColumn = 0;
};

// Both planes must match: a cell whose colour alone changed still needs writing.
bool RowEquals(const ScreenBuffer &a, const ScreenBuffer &b, UINTN base, UINTN columns) {
  return std::memcmp(a.Attributes + base, b.Attributes + base, columns) == 0 &&
         std::memcmp(a.Characters + base, b.Characters + base, columns * sizeof(CHAR16)) == 0;
}

// Writes cells [first, end) of the row: the text skips the second cell of a wide character.
VOID WriteCells(FlushCursor &cursor, UINT64 row, UINTN first, UINTN end) {
  const ScreenBuffer &image = *gTextScreen.Screen;
  const UINTN base = CellIndex(0, row);
  UINTN length = 0;
  for (UINTN c = first; c < end; ++c) {
    const CHAR16 ch = image.Characters[base + c];
    cursor.Text[length++] = ch;
    // A wide character fills two cells but is sent once. Cells 4 to 7 with a wide character at 4
    // give three characters: those of cells 4, 6 and 7.
    if (IsWideCharacter(ch)) ++c;
  }
  cursor.Text[length] = 0;
  if (length == 0) return;

  // The first cell's attribute is applied to the whole text, so callers must pass a stretch of one
  // attribute, as RunEnd delivers.
  const UINT8 attribute = image.Attributes[base + first];
  if (!cursor.AttributeSet || cursor.Attribute != attribute) {
    cursor.Out->SetAttribute(cursor.Out, attribute);
    cursor.AttributeSet = true;
    cursor.Attribute = attribute;
  }
  UINT64 expectRow = cursor.EndRow;
  UINT64 expectColumn = cursor.EndColumn;
  // A run that ended at the right edge is expected to go on in column 0 of the next row: after
  // column 80 of row 3 on an 80-column screen comes row 4, column 0.
  if (expectColumn >= gTextScreen.Columns) {
    expectColumn = 0;
    ++expectRow;
  }
  const bool continues = cursor.HaveEnd && expectRow == row && expectColumn == first;
  // The cursor is moved only if the text does not follow on from the last run; the top-left corner
  // is positioned regardless.
  if (!continues || (row == 0 && first == 0)) cursor.Out->SetCursorPosition(cursor.Out, first, row);
  cursor.Out->OutputString(cursor.Out, cursor.Text);
  cursor.HaveEnd = true;
  cursor.EndRow = row;
  cursor.EndColumn = end;
}

// One past the last cell of the run that starts at First: cells of First's attribute.
UINTN RunEnd(UINTN base, UINTN first, UINTN rowEnd) {
  const ScreenBuffer &image = *gTextScreen.Screen;
  const UINT8 attribute = image.Attributes[base + first];
  UINTN c = first;
  while (c < rowEnd && image.Attributes[base + c] == attribute) {
    // Stepping over a wide character can pass the row end, from 79 to 81 with an end of 80, so the
    // result is limited below.
    c += IsWideCharacter(image.Characters[base + c]) ? 2 : 1;
  }
  return c < rowEnd ? c : rowEnd;
}

VOID FlushRow(FlushCursor &cursor, UINT64 row) {
  const ScreenBuffer &image = *gTextScreen.Screen;
  const ScreenBuffer &shadow = *gTextScreen.Shadow;
  const UINTN base = CellIndex(0, row);
  const UINTN columns = (UINTN)gTextScreen.Columns;
  // An unchanged row costs no console calls at all.
  if (RowEquals(image, shadow, base, columns)) return;

  cursor.Out->EnableCursor(cursor.Out, FALSE);
  cursor.Out->SetCursorPosition(cursor.Out, 0, row);
  // The bottom-right cell is never written: the console would scroll.
  const UINTN rowEnd = row + 1 == gTextScreen.Rows ? columns - 1 : columns;

  UINTN start = 0;
  while (start < rowEnd) {
    const UINTN end = RunEnd(base, start, rowEnd);
    const UINTN length = end - start;
    // Short runs, and runs with a changed attribute, are written whole. The finer search below
    // therefore has to compare characters only.
    if (length <= kShortRun ||
        std::memcmp(image.Attributes + base + start, shadow.Attributes + base + start, length) != 0) {
      WriteCells(cursor, row, start, end);
      start = end;
      continue;
    }
    // The value length, which no index can reach, stands for "no change found".
    UINTN firstChanged = length;
    UINTN lastChanged = 0;
    for (UINTN i = 0; i < length; ++i) {
      if (image.Characters[base + start + i] == shadow.Characters[base + start + i]) continue;
      if (firstChanged == length) firstChanged = i;
      lastChanged = i;
    }
    // Nothing is sent for this run. The next one then no longer follows the recorded end, so
    // WriteCells moves the cursor for it.
    if (firstChanged == length) {
      start = end;
      continue;
    }
    // A wide character replaced (or met) at the last change also changes the cells after it.
    const CHAR16 now = image.Characters[base + start + lastChanged];
    const bool nowWide = IsWideCharacter(now);
    // A narrow character over the first half of a wide one also leaves the second half to be
    // redrawn, so the change is extended by a cell, within the run.
    if (!nowWide && IsWideCharacter(shadow.Characters[base + start + lastChanged])) {
      if (lastChanged + 1 < length) lastChanged += 1;
    } else if (nowWide && lastChanged + 1 < length &&
               IsWideCharacter(shadow.Characters[base + start + lastChanged + 1])) {
      if (lastChanged + 2 < length) lastChanged += 2;
    }
    // A long unchanged start is skipped and the rest examined again. For a run of columns 0 to 59
    // with changes in 25 to 30, start becomes 25 and the first change is then at offset 0.
    if (firstChanged > kShortRun) {
      start += firstChanged;
      continue;
    }
    // A long unchanged tail is cut off after the last change. In the same run, 35 cells remain
    // with the last change at offset 5, so columns 25 to 30 are written; the next pass finds the
    // 29 cells from 31 on unchanged and skips them.
    if (length - lastChanged > kShortRun) {
      const bool wide = IsWideCharacter(image.Characters[base + start + lastChanged]);
      const UINTN cut = start + lastChanged + (wide ? 2 : 1);
      WriteCells(cursor, row, start, cut < end ? cut : end);
      start = cut < end ? cut : end;
      continue;
    }
    WriteCells(cursor, row, start, end);
    start = end;
  }
}

}  // namespace

VOID FlushScreenBuffer() {
  UINT64 first = gTextScreen.DirtyFirstRow;
  UINT64 last = gTextScreen.DirtyLastRow;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST ? gST->ConOut : nullptr;
  // These early returns keep the dirty range, so rows marked before the console or the images
  // exist are still due at a later flush.
  if (first == kNoDirtyRow || last == kNoDirtyRow || out == nullptr) return;
  if (gTextScreen.Screen == nullptr || gTextScreen.Shadow == nullptr) return;
  // MarkRowsDirty does not check the order of its arguments, so a reversed range is turned round
  // here.
  if (first > last) {
    const UINT64 swap = first;
    first = last;
    last = swap;
  }
  if (first >= gTextScreen.Rows) return;
  if (last >= gTextScreen.Rows) last = gTextScreen.Rows - 1;

  auto *text = static_cast<CHAR16 *>(AllocateZeroPool((gTextScreen.Columns + 1) * sizeof(CHAR16)));
  if (text == nullptr) {
    FlushScreenCells(first, last);
    return;
  }
  FlushCursor cursor{out, text};
  for (UINT64 row = first; row <= last; ++row) FlushRow(cursor, row);

  // Rows lie one after another, so a single copy covers them: rows 2 to 3 at 80 columns are 160
  // cells from index 160. It must follow the row loop, which still needs the old shadow to find
  // the changes.
  const UINTN from = CellIndex(0, first);
  const UINTN count = CellIndex(0, last + 1) - from;
  std::memcpy(gTextScreen.Shadow->Attributes + from, gTextScreen.Screen->Attributes + from, count);
  std::memcpy(gTextScreen.Shadow->Characters + from, gTextScreen.Screen->Characters + from, count * sizeof(CHAR16));
  gTextScreen.DirtyFirstRow = kNoDirtyRow;
  gTextScreen.DirtyLastRow = kNoDirtyRow;
  FreePoolBlock(text);
}

VOID FlushScreenCells(UINT64 First, UINT64 Last) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST ? gST->ConOut : nullptr;
  if (out == nullptr || gTextScreen.Screen == nullptr) return;
  if (Last >= gTextScreen.Rows) Last = gTextScreen.Rows - 1;
  // Positioned once; the following rows rely on the console wrapping at the right edge.
  out->SetCursorPosition(out, 0, First);
  // A separate flag is needed because 0 is itself a possible attribute.
  bool attributeSet = false;
  UINT8 attribute = 0;
  for (UINTN cell = CellIndex(0, First); cell < CellIndex(0, Last + 1); ++cell) {
    const UINT8 a = gTextScreen.Screen->Attributes[cell];
    if (!attributeSet || a != attribute) {
      out->SetAttribute(out, a);
      attributeSet = true;
      attribute = a;
    }
    CHAR16 one[2] = {gTextScreen.Screen->Characters[cell], 0};
    out->OutputString(out, one);
  }
}

}  // namespace vexo
