/*
 * Checks text drawing at the level of the cell buffer: colours, wide characters, wrapping,
 * alignment, boxes and the running boot messages. Characters and attributes are mostly read
 * straight from the engine's buffer, so no flush is needed. Only the boot-message test also looks
 * at the console, to tell flushed text from text that is merely drawn.
 */
#include "TextFixture.h"
#include "engine/text/PostTextArea.h"
#include "engine/text/TextDrawing.h"

namespace vexo::test {
namespace {

class TextDrawingTest : public TextFixture {
 protected:
  UINT8 AttributeAt(UINTN column, UINTN row) { return gTextScreen.Screen->Attributes[CellIndex(column, row)]; }
  CHAR16 CharAt(UINTN column, UINTN row) { return gTextScreen.Screen->Characters[CellIndex(column, row)]; }
};

TEST_F(TextDrawingTest, AttributesAndColourSequences) {
  DrawTextAt(0, 0, u"ab", 0x1F);
  EXPECT_EQ(AttributeAt(0, 0), 0x1F);
  EXPECT_EQ(AttributeAt(1, 0), 0x1F);
  DrawTextAt(0, 0, u"cd", 0);  // attribute 0 keeps the cells' attributes
  EXPECT_EQ(AttributeAt(1, 0), 0x1F);
  EXPECT_EQ(CharAt(1, 0), u'd');

  // Background 44 is blue and gives the high digit 1, and bold 33 is bright yellow, E, hence 0x1E.
  // The empty sequence returns to the call's 0x07, and 44 alone then changes just the background,
  // giving 0x17.
  DrawTextAt(0, 1, u"\x1b[1;33;44mA\x1b[mB\x1b[44mC", 0x07);
  EXPECT_EQ(CharAt(0, 1), u'A');
  EXPECT_EQ(AttributeAt(0, 1), 0x1E);
  EXPECT_EQ(AttributeAt(1, 1), 0x07);
  EXPECT_EQ(AttributeAt(2, 1), 0x17);

  DrawTextAt(0, 2, u"\u4e2dx\xfff0\xfff1y", 0x07);  // wide: two cells; markers: none
  EXPECT_EQ(CharAt(2, 2), u'x');
  EXPECT_EQ(CharAt(3, 2), u'y');
}

TEST_F(TextDrawingTest, WrapTable) {
  struct Case {
    const CHAR16 *text;
    UINTN width;
    const CHAR16 *wrapped;
    UINT16 lines;
  } cases[] = {
      {u"abcd efgh", 6, u"abcd\nefgh\n", 2},
      {u"abcdefghij", 4, u"abcd\nefgh\nij\n", 3},
      {u"\x1b[44mabcd efgh", 10, u"\x1b[44mabcd\n\x1b[44mefgh\n", 2},
      {u"a\r\nb\rc", 10, u"a\nb\nc\n", 3},
      {u"", 10, u"", 0},
      {u"abc", 0, u"a\nb\nc\n", 3},  // no character fits: one per line, and the wrap ends
  };
  // The third case breaks although its visible text is only 9 cells wide. The colour sequence is
  // repeated at the head of the second line, so each line carries its own colour.
  for (const Case &c : cases) {
    UINT16 lines = 0;
    CHAR16 *out = WrapText(c.text, c.width, &lines);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), std::u16string(c.wrapped));
    EXPECT_EQ(lines, c.lines);
    // The wrapped text is a pool block owned by the caller, and the pool reports leaks.
    FreeAndClear(&out);
  }
}

TEST_F(TextDrawingTest, AlignmentAndBoxes) {
  // The second argument is the right edge, not a width. Centring 3 characters in the 10 cells from
  // 10 to 20 leaves 7 / 2 = 3 in front, so the text starts at 13. Right alignment starts at 20 - 3
  // = 17.
  DrawAlignedText(10, 20, 4, TextAlignment::Centre, u"abc", 0x07);
  EXPECT_EQ(CharAt(13, 4), u'a');
  DrawAlignedText(10, 20, 5, TextAlignment::Right, u"abc", 0x07);
  EXPECT_EQ(CharAt(17, 5), u'a');

  FillBoxArea(0, 0, 100, 31, 0x4F);
  EXPECT_EQ(AttributeAt(98, 29), 0x4F);
  EXPECT_EQ(AttributeAt(99, 29), 0x07);  // last column untouched
  EXPECT_EQ(AttributeAt(5, 30), 0x07);   // last row untouched

  DrawBox(10, 10, 6, 3, 0x1F, TRUE, TRUE);
  EXPECT_EQ(CharAt(10, 10), BOXDRAW_DOWN_RIGHT);
  EXPECT_EQ(CharAt(15, 12), BOXDRAW_UP_LEFT);
  EXPECT_EQ(AttributeAt(17, 13), 0x00);  // the shadow, two right and one down
}

TEST_F(TextDrawingTest, BootMessagesAppendAndMoveBelowTheLogo) {
  PostTextArea &area = gPostTextArea;
  area.CursorRow = 5;
  AppendPostText(u"A\r\nB", PostLineMode::Line);
  EXPECT_EQ(CharAt(0, 5), u'A');
  EXPECT_EQ(CharAt(0, 6), u'B');
  EXPECT_EQ(area.CursorRow, 7u);
  EXPECT_EQ(area.CursorColumn, 0u);
  // A carriage return without a line feed goes back to column 0 of the same row, so D overwrites
  // C.
  AppendPostText(u"C\rD", PostLineMode::Line);
  EXPECT_EQ(CharAt(0, 7), u'D');

  area.CursorRow = 9;
  AppendPostText(u"ab", PostLineMode::Inline);
  AppendPostText(u"cd", PostLineMode::Inline);
  EXPECT_EQ(CharAt(2, 9), u'c');
  EXPECT_EQ(Line(9), "");  // not live yet: nothing flushed

  area.CursorRow = 10;
  area.CursorColumn = 0;
  // The shift also turns the area live and brings its text to the console, where row 5 now appears
  // as row 17.
  ShiftTextRegion(12);
  EXPECT_TRUE(area.Live);
  EXPECT_EQ(Line(12 + 5), "A");  // row 5 moved 12 rows down
}

}  // namespace
}  // namespace vexo::test
