#include "TextFixture.h"
#include "engine/text/TextDrawing.h"

namespace vexo::test {
namespace {

class ScreenBufferTest : public TextFixture, public ::testing::WithParamInterface<std::pair<UINT64, UINT64>> {
 protected:
  // What reached the console since the mark.
  std::u16string Written() const { return console().Text().Transcript().substr(mark_); }
  void MarkTranscript() { mark_ = console().Text().Transcript().size(); }
  UINTN mark_ = 0;
};

TEST_P(ScreenBufferTest, OnlyChangedStretchesReachTheConsole) {
  const auto [columns, rows] = GetParam();
  UseGeometry(columns, rows);
  MarkTranscript();
  FlushScreenBuffer();  // nothing dirty: nothing written
  EXPECT_EQ(Written(), u"");

  DrawTextAt(10, 3, u"Hello", 0x1F);
  MarkRowsDirty(3, 3);
  FlushScreenBuffer();
  EXPECT_EQ(Written(), u"          Hello");  // a run of 10 cells or fewer is written whole
  EXPECT_EQ(Line(3), std::string(10, ' ') + "Hello");

  // One character in the middle of a long run of one attribute: only that character.
  MarkTranscript();
  DrawTextAt(40, 4, u"x", 0);
  MarkRowsDirty(0, rows + 5);  // a range beyond the screen is clamped
  FlushScreenBuffer();
  EXPECT_EQ(Written(), u"x");
  EXPECT_EQ(gTextScreen.DirtyFirstRow, kNoDirtyRow);
}

INSTANTIATE_TEST_SUITE_P(Geometries, ScreenBufferTest,
                         ::testing::Values(std::pair<UINT64, UINT64>{100, 31}, std::pair<UINT64, UINT64>{80, 24}));

TEST_F(ScreenBufferTest, ChangesNearARunsEndsWriteToThatEnd) {
  MarkTranscript();
  DrawTextAt(0, 2, u"abcdefghijklmnopqrstuvwxyz", 0x1F);
  MarkRowsDirty(2, 2);
  FlushScreenBuffer();
  MarkTranscript();
  DrawTextAt(3, 2, u"D", 0);  // within the first 10 cells: from the run's start
  MarkRowsDirty(2, 2);
  FlushScreenBuffer();
  EXPECT_EQ(Written(), u"abcD");
  MarkTranscript();
  DrawTextAt(95, 2, u"!", 0);  // within the last 10 cells of the trailing run: to its end
  MarkRowsDirty(5, 2);         // bounds given the wrong way round
  FlushScreenBuffer();
  EXPECT_EQ(Written(), u"!    ");
}

TEST_F(ScreenBufferTest, BottomRightCellIsNeverWritten) {
  const std::u16string row(100, u'x');
  DrawTextAt(0, 30, row.c_str(), 0x07);
  MarkRowsDirty(30, 30);
  FlushScreenBuffer();
  EXPECT_EQ(Line(30), std::string(99, 'x'));
}

TEST_F(ScreenBufferTest, RestoreRewritesEveryRow) {
  DrawTextAt(0, 0, u"top", 0x07);
  MarkRowsDirty(0, 0);
  FlushScreenBuffer();
  ScreenBuffer *saved = SaveTextScreen();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Signature, kSavedScreenSignature);
  DrawTextAt(0, 5, u"popup", 0x1F);
  MarkRowsDirty(5, 5);
  FlushScreenBuffer();
  MarkTranscript();
  RestoreTextScreen(saved);
  EXPECT_EQ(Line(5), "");
  EXPECT_EQ(Line(0), "top");
  EXPECT_NE(Written().find(u"top"), std::u16string::npos);  // unchanged rows are rewritten too
  ScreenBuffer notSaved{};
  RestoreTextScreen(&notSaved);  // ignored: no "SSAV"
}

TEST_F(ScreenBufferTest, GeometryNeverExceedsThePlanes) {
  SetTextGeometry(128, 48);
  EXPECT_EQ(gTextScreen.Columns, 100u);
  EXPECT_EQ(gTextScreen.Rows, 31u);
  SetTextGeometry(80, 50);
  EXPECT_EQ(gTextScreen.Columns * gTextScreen.Rows <= kScreenCells, true);
  EXPECT_EQ(gTextScreen.Columns, 80u);
  EXPECT_EQ(gTextScreen.Rows, 38u);
}

}  // namespace
}  // namespace vexo::test
