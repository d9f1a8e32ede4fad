/*
 * Writes running text into the screen image, wrapping and scrolling it inside the area described
 * by gPostTextArea. AppendPostText draws at the area's cursor and calls ScrollPostArea when rows
 * run out. Until ShiftTextRegion sets Live, appended text is not flushed from here; that call
 * moves the earlier text below a new top row and shows it. Rows and columns come from gTextScreen,
 * and cell accesses are checked against the size of the planes.
 */
#include "engine/text/PostTextArea.h"

#include <cstring>
#include <string>

#include "engine/core/DisplayWidth.h"
#include "engine/text/TextDrawing.h"

namespace vexo {
namespace {

// The cells the planes hold under the current geometry.
UINTN UsableCells() {
  const UINTN cells = (UINTN)(gTextScreen.Rows * gTextScreen.Columns);
  return cells < kScreenCells ? cells : kScreenCells;
}

bool IsBreak(CHAR16 c) { return c == u'\n' || c == u'\r'; }

}  // namespace

PostTextArea gPostTextArea;

VOID ResetPostTextAreaState() { gPostTextArea = {}; }

// BottomLimit is inclusive: with TopRow 2 and BottomLimit 5, rows 2 to 4 take rows 3 to 5 and row
// 5 is blanked. Going from the top down reads each row before it is overwritten. The blanked row
// keeps its attributes.
VOID ScrollPostArea() {
  PostTextArea &area = gPostTextArea;
  ScreenBuffer *image = gTextScreen.Screen;
  if (image == nullptr || area.TopRow >= area.BottomLimit) return;
  const UINT64 right = area.RightLimit < gTextScreen.Columns ? area.RightLimit : gTextScreen.Columns;
  const UINTN usable = UsableCells();
  for (UINT64 r = area.TopRow; r < area.BottomLimit; ++r) {
    for (UINT64 c = area.LeftColumn; c < right; ++c) {
      const UINTN to = CellIndex(c, r), from = CellIndex(c, r + 1);
      if (to >= usable) continue;
      if (from < usable) {
        image->Attributes[to] = image->Attributes[from];
        image->Characters[to] = image->Characters[from];
      } else {
        image->Characters[to] = u' ';  // the row below the screen holds nothing
      }
    }
  }
  for (UINT64 c = area.LeftColumn; c < right; ++c) {
    const UINTN cell = CellIndex(c, area.BottomLimit);
    if (cell < usable) image->Characters[cell] = u' ';
  }
}

// Line mode scrolls before drawing and ends on a fresh row at LeftColumn. The other mode leaves
// the cursor behind the text, so the next call continues there, and scrolls only afterwards.
EFI_STATUS AppendPostText(const CHAR16 *Text, PostLineMode Mode) {
  PostTextArea &area = gPostTextArea;
  const bool lineMode = Mode == PostLineMode::Line;
  if (Text == nullptr) return EFI_SUCCESS;
  if (lineMode && area.CursorRow > area.BottomLimit) {
    ScrollPostArea();
    area.CursorRow = area.BottomLimit;
    area.CursorColumn = area.LeftColumn;
  }
  UINT64 start = area.CursorColumn;
  UINT64 offset = 0;
  const UINT64 rightEdge = lineMode ? area.RightLimit : gTextScreen.Columns;

  const CHAR16 *p = Text;
  for (;;) {
    const CHAR16 *segmentStart = p;
    while (*p != 0 && !IsBreak(*p)) ++p;
    std::u16string segment(segmentStart, (UINTN)(p - segmentStart));
    // The part that doesn't fit continues at column 0 of the next row. With start 78, an edge of
    // 80 and five one-cell characters, two are drawn here and three below.
    UINTN fit = CountCharsInCells(segment.c_str(), rightEdge > start ? (UINTN)(rightEdge - start) : 0);
    // Without this, a zero fit at column 0 would repeat forever. At a later column a zero fit is
    // harmless, since the retry starts at column 0.
    if (fit == 0 && start == 0 && !segment.empty()) fit = 1;  // a too-narrow area still moves on
    const bool cut = fit < segment.size();
    if (cut) {
      p = segmentStart + fit;
      segment.resize(fit);
    }
    UINT64 row = area.CursorRow + offset;
    if (lineMode && row >= gTextScreen.Rows) {
      ScrollPostArea();
      row = gTextScreen.Rows - 1;
    }
    DrawTextAt((UINTN)start, (UINTN)row, segment.c_str(), area.TextAttribute);
    area.CursorColumn = start + segment.size();
    // Text ending in a line break takes one more pass with an empty segment, which leaves the
    // cursor at column 0 of the new row.
    if (!cut && *p == 0) break;
    start = 0;
    area.CursorColumn = 0;
    if (cut) {
      ++offset;
    } else if (*p == u'\r' && p[1] == u'\n') {
      p += 2;
      ++offset;
    } else if (*p == u'\n') {
      ++p;
      ++offset;
    } else {
      ++p;  // a lone CR returns to column 0 of the same row
    }
  }

  if (area.Live) {
    MarkRowsDirty(area.TopRow, area.CursorRow + offset);
    FlushScreenBuffer();
  }
  if (lineMode) {
    area.CursorColumn = area.LeftColumn;
    const UINT64 next = area.CursorRow + offset + 1;
    // May be one past the last row. With 25 rows and BottomLimit 24, a line on row 24 leaves 25,
    // and the next line scrolls first and lands on 24.
    area.CursorRow = next < gTextScreen.Rows ? next : gTextScreen.Rows;
  } else {
    // A column equal to Columns stays as it is; the next text then fits nothing there and wraps to
    // the following row.
    if (area.CursorColumn > gTextScreen.Columns) area.CursorColumn %= gTextScreen.Columns;
    area.CursorRow += offset;
    if (area.CursorRow > area.BottomLimit) {
      ScrollPostArea();
      area.CursorRow = area.BottomLimit;
    }
  }
  return EFI_SUCCESS;
}

// The first call moves the text; once Live is set, further calls only redraw the rows above the
// cursor.
VOID ShiftTextRegion(UINT64 NewTop) {
  PostTextArea &area = gPostTextArea;
  ScreenBuffer *image = gTextScreen.Screen;
  if (image == nullptr) return;
  if (!area.Live) {
    const UINT64 rows = gTextScreen.Rows;
    const UINT64 room = rows > NewTop ? rows - NewTop : 0;
    UINT64 firstKept = area.TopRow;
    // Gives up the oldest rows when the text is too long for the room left. With 25 rows, NewTop
    // 5, TopRow 0 and CursorRow 22, firstKept is 2 and shift is 3, so rows 2 to 21 land on 5 to
    // 24.
    if (area.CursorRow - area.TopRow > room) firstKept = NewTop + area.CursorRow - rows;
    const UINT64 shift = NewTop > firstKept ? NewTop - firstKept : 0;
    const UINTN delta = (UINTN)(shift * gTextScreen.Columns);
    const UINTN usable = UsableCells();
    UINTN end = CellIndex(area.CursorColumn, area.CursorRow);
    if (end > usable) end = usable;
    // Runs from the last cell back, because source and target overlap. The test on delta matters:
    // with no shift, the clearing below would blank the text in place.
    for (UINTN cell = end; cell > CellIndex(0, firstKept) && delta != 0; --cell) {
      const UINTN from = cell - 1;
      if (from + delta < usable) {
        image->Attributes[from + delta] = image->Attributes[from];
        image->Characters[from + delta] = image->Characters[from];
      }
      image->Attributes[from] = kClearedAttribute;
      image->Characters[from] = u' ';
    }
    area.CursorRow += shift;
    area.TopRow = NewTop;
    if (area.BottomLimit > gTextScreen.Rows) area.BottomLimit = gTextScreen.Rows;
    if (area.RightLimit > gTextScreen.Columns) area.RightLimit = gTextScreen.Columns;
  }
  area.Live = TRUE;
  if (area.CursorRow > area.TopRow) {
    MarkRowsDirty(area.TopRow, area.CursorRow - 1);
    FlushScreenBuffer();
  }
}

VOID ShrinkScreenColumns(UINT64 NewColumns) {
  ScreenBuffer *image = gTextScreen.Screen;
  const UINT64 columns = gTextScreen.Columns;
  if (image == nullptr || NewColumns >= columns) return;
  const UINT64 rows = gPostTextArea.CursorRow < gTextScreen.Rows ? gPostTextArea.CursorRow : gTextScreen.Rows;
  for (UINT64 r = 0; r < rows; ++r) {
    std::memmove(image->Attributes + r * NewColumns, image->Attributes + r * columns, (UINTN)NewColumns);
    std::memmove(image->Characters + r * NewColumns, image->Characters + r * columns,
                 (UINTN)NewColumns * sizeof(CHAR16));
  }
  // Blanks the cells freed behind the packed rows: going from 100 to 80 columns with 3 rows, the
  // text fills cells 0 to 239 and 240 to 299 are cleared.
  const UINTN from = (UINTN)(rows * NewColumns);
  const UINTN count = (UINTN)((columns - NewColumns) * rows);
  for (UINTN i = from; i < from + count && i < kScreenCells; ++i) image->Characters[i] = u' ';
}

}  // namespace vexo
