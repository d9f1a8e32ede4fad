// The text widget and its layout with the built-in font: fitting, line records, placement,
// wrapping, the caret, colour sequences and the caret queries; text measurement against gfx.
#include <gtest/gtest.h>

#include <string>

#include "TextDrawing.h"
#include "ToolkitWorld.h"
#include "toolkit/text/TextMeasure.h"
#include "toolkit/text/TextWidget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr gfx::Color kInk = 0xFFFF0000;

class TextWidgetTest : public ToolkitWorld {
 protected:
  void SetUp() override {
    ToolkitWorld::SetUp();
    parent = CView::Make();
    parent->SetWidth(400);
    parent->SetHeight(300);
  }
  void TearDown() override {
    parent.Reset();
    ToolkitWorld::TearDown();
  }

  RefPtr<CTextWidget> MakeText(INT32 width, INT32 height) {
    RefPtr<CTextWidget> text = CTextWidget::Make(parent.Get());
    text->GetView()->SetWidth(width);
    text->GetView()->SetHeight(height);
    text->GetView()->SetForegroundColor(kInk);
    return text;
  }

  // The text of a recorded line.
  static std::u16string Line(const CTextWidget &text, UINTN i) {
    const CTextLayout &layout = text.GetLayout();
    return std::u16string(layout.Text() + layout.LineStart(i), layout.LineEnd(i) - layout.LineStart(i));
  }

  // Rows [top, bottom) of the bitmap that hold any ink.
  static void InkRows(const gfx::Bitmap &bitmap, int *top, int *bottom) {
    *top = bitmap.Height();
    *bottom = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        if (gfx::ColorA(bitmap.PixelAt(x, y)) > 128) {
          *top = std::min(*top, y);
          *bottom = y + 1;
        }
      }
    }
  }

  RefPtr<CView> parent;
};

TEST_F(TextWidgetTest, EmptyOnEmptyRepaintsNothing) {
  RefPtr<CTextWidget> text = MakeText(100, 30);
  text->GetView()->Render();  // the colour change's repaint
  ASSERT_FALSE(text->GetView()->IsContentDirty());
  EXPECT_EQ(text->SetText(u""), EFI_SUCCESS);
  EXPECT_EQ(text->SetText(nullptr), EFI_SUCCESS);
  EXPECT_FALSE(text->GetView()->IsContentDirty());
  text->SetText(u"A");
  EXPECT_TRUE(text->GetView()->IsContentDirty());
}

TEST_F(TextWidgetTest, TheTextIsCopied) {
  RefPtr<CTextWidget> text = MakeText(200, 30);
  std::u16string caller = u"Boot Order";
  text->SetText(caller.c_str());
  caller.assign(caller.size(), u'x');
  EXPECT_EQ(std::u16string(text->GetText()), u"Boot Order");
}

TEST_F(TextWidgetTest, AutoWidthFitsTheMeasuredTextAndLeavesTheHeight) {
  RefPtr<CTextWidget> text = MakeText(10, 37);
  text->HorizontalMargin = 6;
  text->RightInset = 4;
  text->GetView()->SetAutoWidth(TRUE);
  text->SetText(u"Advanced Settings");
  const INT32 measured = (INT32)text->GetPaint().MeasureText(u"Advanced Settings", 17);
  EXPECT_GT(measured, 50);
  EXPECT_EQ(text->GetView()->GetWidth(), measured + 2 * 6 - 4);
  EXPECT_EQ(text->GetView()->GetHeight(), 37);
  // The frame shadow adds twice the shadow size.
  text->GetView()->SetFrameShadow(TRUE);
  text->SetText(u"Advanced Settings!");
  EXPECT_EQ(text->GetView()->GetWidth(),
            (INT32)text->GetPaint().MeasureText(u"Advanced Settings!", 18) + 12 - 4 + 2 * text->ShadowSize);
}

TEST_F(TextWidgetTest, AutoHeightWrapsToTheViewWidth) {
  RefPtr<CTextWidget> text = MakeText(120, 10);
  text->GetView()->SetAutoHeight(TRUE);
  text->SetText(u"one two three four five six");
  const float lineHeight = 18 * 1.0f + 4;
  const UINTN lines = text->GetLayout().CountLines();
  EXPECT_GE(lines, 2u);
  EXPECT_EQ(text->GetView()->GetHeight(), (INT32)(lines * lineHeight) + 4);
  EXPECT_EQ(text->GetView()->GetWidth(), 120);
}

TEST_F(TextWidgetTest, FinalNewlineRecordsAnEmptySecondLine) {
  RefPtr<CTextWidget> text = MakeText(200, 80);
  text->SetText(u"A\n");
  DrawWidget(*text);
  const CTextLayout &layout = text->GetLayout();
  ASSERT_EQ(layout.LineCount(), 2u);
  EXPECT_EQ(Line(*text, 0), u"A");
  EXPECT_EQ(layout.LineStart(1), 2u);
  EXPECT_EQ(layout.LineEnd(1), 2u);
  EXPECT_GT(layout.LineBaseline(1), layout.LineBaseline(0));
}

TEST_F(TextWidgetTest, PlacementPutsOneLineAtTopMiddleAndBottom) {
  const INT32 height = 120;
  float baselines[3] = {};
  int inkTop[3] = {}, inkBottom[3] = {};
  for (INT32 placement = 0; placement < 3; ++placement) {
    RefPtr<CTextWidget> text = MakeText(300, height);
    text->VerticalPlacement = placement;
    text->SetText(u"Main");
    gfx::Bitmap bitmap = DrawWidget(*text);
    ASSERT_EQ(text->GetLayout().LineCount(), 1u);
    baselines[placement] = text->GetLayout().LineBaseline(0);
    InkRows(bitmap, &inkTop[placement], &inkBottom[placement]);
    SaveShot(bitmap, "placement" + std::to_string(placement));
  }
  const gfx::FontMetrics metrics = [&] {
    RefPtr<CTextWidget> probe = MakeText(10, 10);
    probe->SetText(u"x");
    return probe->GetPaint().GetFontMetrics();
  }();
  const float lineHeight = 22;
  EXPECT_NEAR(baselines[0], -metrics.ascent, 1);
  EXPECT_NEAR(baselines[1], -metrics.ascent + (height - lineHeight) / 2, 1);
  EXPECT_NEAR(baselines[2], -metrics.ascent + height - lineHeight, 1);
  // The ink follows: at the top, around the middle, near the bottom.
  EXPECT_LT(inkTop[0], 10);
  EXPECT_LT(std::abs((inkTop[1] + inkBottom[1]) / 2 - height / 2), 12);
  EXPECT_GT(inkBottom[2], height - 15);
  EXPECT_LE(inkBottom[2], height);
}

TEST_F(TextWidgetTest, AWordLongerThanTheWidthIsCutAtACharacter) {
  RefPtr<CTextWidget> text = MakeText(60, 200);
  text->VerticalPlacement = 0;
  const std::u16string word = u"Configuration";
  text->SetText(word.c_str());
  DrawWidget(*text);
  const CTextLayout &layout = text->GetLayout();
  ASSERT_GE(layout.LineCount(), 2u);
  std::u16string joined;
  for (UINTN i = 0; i < layout.LineCount(); ++i) {
    const std::u16string line = Line(*text, i);
    EXPECT_FALSE(line.empty());
    EXPECT_LE(text->GetPaint().MeasureText(line.data(), line.size()), 60.0f) << i;
    joined += line;
  }
  EXPECT_EQ(joined, word);
}

TEST_F(TextWidgetTest, WrapModesFromTheLineFlags) {
  struct Case {
    BOOLEAN multiLine, wordWrap;
    UINT8 mode;
    UINTN lines;  // of "alpha beta gamma" at 70 px
  };
  const Case cases[] = {{TRUE, TRUE, kWrapWords, 3}, {TRUE, FALSE, kWrapChars, 0},
                        {FALSE, TRUE, kWrapOneLineWord, 1}, {FALSE, FALSE, kWrapOneLineChar, 1}};
  for (const Case &c : cases) {
    RefPtr<CTextWidget> text = MakeText(70, 200);
    text->MultiLine = c.multiLine;
    text->WordWrap = c.wordWrap;
    EXPECT_EQ(text->WrapModeFromFlags(), c.mode);
    text->SetText(u"alpha beta gamma");
    DrawWidget(*text);
    if (c.lines != 0) {
      EXPECT_EQ(text->GetLayout().LineCount(), c.lines) << (int)c.mode;
    } else {
      EXPECT_GE(text->GetLayout().LineCount(), 3u);
    }
    if (c.mode == kWrapWords) {
      EXPECT_EQ(Line(*text, 1), u"beta");
    }
  }
}

TEST_F(TextWidgetTest, CaretAfterTheLastBlankOfAWrappedLineStartsTheNextLine) {
  RefPtr<CTextWidget> text = MakeText(90, 120);
  text->VerticalPlacement = 0;
  text->CaretVisible = TRUE;
  text->CaretIndex = 6;  // after "hello "
  text->SetText(u"hello world");
  gfx::Bitmap bitmap = DrawWidget(*text);
  SaveShot(bitmap, "caret");
  const CTextLayout &layout = text->GetLayout();
  ASSERT_EQ(layout.LineCount(), 2u);
  EXPECT_EQ(Line(*text, 0), u"hello");
  EXPECT_EQ(layout.LineStart(1), 6u);
  // The caret's column at the next line's start, above the x-height of "w".
  const int x = (int)layout.LineX(1);
  const int top = (int)layout.LineBaseline(1) - 15;
  EXPECT_EQ(bitmap.ColorAt(x, top), kInk);
  // Nothing at the end of the first line.
  const int end = (int)layout.LineX(0) + (int)text->GetPaint().MeasureText(u"hello ", 6) + 1;
  EXPECT_EQ(gfx::ColorA(bitmap.PixelAt(end, (int)layout.LineBaseline(0) - 15)), 0u);
}

TEST_F(TextWidgetTest, EmptyTextDrawsOnlyTheCaret) {
  RefPtr<CTextWidget> text = MakeText(90, 40);
  text->CaretVisible = TRUE;
  text->HorizontalMargin = 5;
  gfx::Bitmap bitmap = DrawWidget(*text);
  EXPECT_EQ(bitmap.ColorAt(5, 10), kInk);
  EXPECT_EQ(gfx::ColorA(bitmap.PixelAt(6, 10)), 0u);
}

TEST_F(TextWidgetTest, EscColourSequencesPickFromTheTable) {
  RefPtr<CTextWidget> text = MakeText(300, 40);
  text->VerticalPlacement = 0;
  text->FontSize = 30;
  // Two ';': the number before the second is 32. One ';': the colour stays.
  text->SetText(u"\x1b[0;32;40mMMM\x1b[1;31mMMM");
  gfx::Bitmap bitmap = DrawWidget(*text);
  SaveShot(bitmap, "colours");
  EXPECT_EQ(std::u16string(text->GetLayout().Text()), u"MMMMMM");
  const float baseline = text->GetLayout().LineBaseline(0);
  const float third = text->GetPaint().MeasureText(u"MMM", 3);
  // The vertical stem of the first and of the fourth M.
  auto stemColour = [&](float from) {
    for (int x = (int)from; x < (int)(from + third / 3); ++x) {
      const gfx::Color c = bitmap.ColorAt(x, (int)baseline - 8);
      if (gfx::ColorA(c) == 255) return c;
    }
    return (gfx::Color)0;
  };
  EXPECT_EQ(stemColour(0), 0xFF178918u);
  EXPECT_EQ(stemColour(third), 0xFF178918u);
  // The visible "\x1b[" form is a sequence too.
  text->SetText(u"\\x1b[0;31;40mMM");
  bitmap = DrawWidget(*text);
  EXPECT_EQ(stemColour(0), 0xFFFF0037u);
}

TEST_F(TextWidgetTest, CaretIndexAtXDiffersBetweenUpAndDownAtALineEnd) {
  RefPtr<CTextWidget> text = MakeText(90, 120);
  text->SetText(u"hello world");
  DrawWidget(*text);
  const CTextLayout &layout = text->GetLayout();
  ASSERT_EQ(layout.LineCount(), 2u);
  // Past the end of "hello": the line ends at the blank.
  EXPECT_EQ(layout.CaretIndexAtX(kCaretGoingUp, 0, 500), 5u);
  EXPECT_EQ(layout.CaretIndexAtX(kCaretGoingDown, 0, 500), 4u);
  // The last line ends at the terminator: both answer its end.
  EXPECT_EQ(layout.CaretIndexAtX(kCaretGoingUp, 1, 500), 11u);
  EXPECT_EQ(layout.CaretIndexAtX(kCaretGoingDown, 1, 500), 11u);
  // An exact boundary answers itself; the nearest index rounds to the closer boundary.
  const float he = text->GetPaint().MeasureText(u"he", 2);
  const float hel = text->GetPaint().MeasureText(u"hel", 3);
  EXPECT_EQ(layout.CaretIndexAtX(kCaretGoingDown, 0, (float)(INT32)he), 2u);
  EXPECT_EQ(layout.NearestCaretIndex(0, he + 1), 2u);
  EXPECT_EQ(layout.NearestCaretIndex(0, hel - 1), 3u);
}

TEST_F(TextWidgetTest, MoreThanFiftyLinesStopTogether) {
  RefPtr<CTextWidget> text = MakeText(200, 4000);
  text->VerticalPlacement = 0;
  std::u16string many;
  for (int i = 0; i < 60; ++i) many += u"line\n";
  text->SetText(many.c_str());
  DrawWidget(*text);
  EXPECT_EQ(text->GetLayout().LineCount(), CTextLayout::kMaxLines);
  EXPECT_EQ(Line(*text, 49), u"line");
}

// Columns [left, right) of the bitmap that hold any ink.
void InkColumns(const gfx::Bitmap &bitmap, int *left, int *right) {
  *left = bitmap.Width();
  *right = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (gfx::ColorA(bitmap.PixelAt(x, y)) > 0) {
        *left = std::min(*left, x);
        *right = std::max(*right, x + 1);
      }
    }
  }
}

TEST_F(TextWidgetTest, HorizontalAlignmentPlacesTheTextInTheView) {
  const INT32 width = 300;
  int left[3] = {}, right[3] = {};
  for (INT32 alignment = 0; alignment < 3; ++alignment) {
    RefPtr<CTextWidget> text = MakeText(width, 40);
    text->HorizontalAlignment = alignment;
    text->SetText(u"Exit");
    InkColumns(DrawWidget(*text), &left[alignment], &right[alignment]);
  }
  EXPECT_LT(left[0], 5);
  EXPECT_LT(std::abs((left[1] + right[1]) / 2 - width / 2), 4);
  EXPECT_GT(right[2], width - 5);
  // A text wider than the view, or of several lines, is centred line by line, never pushed
  // off the view's left.
  for (const char16_t *multiLine : {u"a long text that wraps into lines", u"Exit\nSave Changes"}) {
    RefPtr<CTextWidget> text = MakeText(120, 200);
    text->HorizontalAlignment = 1;
    text->SetText(multiLine);
    DrawWidget(*text);
    const CTextLayout &layout = text->GetLayout();
    ASSERT_GE(layout.LineCount(), 2u);
    for (UINTN i = 0; i < layout.LineCount(); ++i) {
      const std::u16string line = Line(*text, i);
      const float w = text->GetPaint().MeasureText(line.data(), line.size());
      EXPECT_GE(layout.LineX(i), 0) << i;
      EXPECT_NEAR(layout.LineX(i) + w / 2, 60, 2) << i;
    }
  }
}

TEST_F(TextWidgetTest, ShadowAndBlurSpreadTheInk) {
  int plainLeft, plainRight, plainTop, plainBottom;
  {
    RefPtr<CTextWidget> text = MakeText(200, 60);
    text->SetText(u"Save");
    gfx::Bitmap bitmap = DrawWidget(*text);
    InkColumns(bitmap, &plainLeft, &plainRight);
    InkRows(bitmap, &plainTop, &plainBottom);
  }
  // The frame shadow: the text again in the shadow colour, blurred, right and down.
  RefPtr<CTextWidget> shadowed = MakeText(200, 60);
  shadowed->GetView()->SetFrameShadow(TRUE);
  shadowed->ShadowColor = 0xFF0000FF;
  shadowed->SetText(u"Save");
  gfx::Bitmap bitmap = DrawWidget(*shadowed);
  SaveShot(bitmap, "shadow");
  int left, right;
  InkColumns(bitmap, &left, &right);
  EXPECT_GT(right, plainRight + 2);
  bool blue = false;
  for (int x = plainRight; x < right && !blue; ++x) {
    for (int y = 0; y < bitmap.Height(); ++y) blue = blue || (gfx::ColorA(bitmap.PixelAt(x, y)) > 0 && (bitmap.ColorAt(x, y) & 0xFFFFFF) == 0xFF);
  }
  EXPECT_TRUE(blue);
  // The blur flag blurs the text itself in the view's blur style.
  RefPtr<CTextWidget> blurred = MakeText(200, 60);
  blurred->Blur = TRUE;
  blurred->BlurRadius = 4;
  blurred->SetText(u"Save");
  InkColumns(DrawWidget(*blurred), &left, &right);
  EXPECT_LT(left, plainLeft);
  EXPECT_GT(right, plainRight);
}

// Measurement equals gfx's own, with a surrogate pair and a kerned pair.
TEST_F(TextWidgetTest, MeasureTextWidthEqualsGfx) {
  gfx::Paint paint;
  paint.SetTextSize(18);
  paint.SetAntiAlias(true);
  const std::u16string texts[] = {u"AV To", u"x\U0001D400y", u"Wa.", u"\u4E2D\u6587"};
  for (const std::u16string &t : texts) {
    EXPECT_EQ(MeasureTextWidth(t.data(), t.data() + t.size(), paint), (INT32)paint.MeasureText(t.data(), t.size()));
  }
  // A lone high surrogate at the end is one unit; nothing past the run is read.
  auto *lone = new char16_t[2]{u'a', 0xD835};
  EXPECT_EQ(MeasureTextWidth(lone, lone + 2, paint), (INT32)paint.MeasureText(lone, 2));
  EXPECT_EQ(CountCharsInWidth(lone, lone + 2, paint, 1000), 2u);
  EXPECT_EQ(FindLineBreak(lone, lone + 2, paint, 1000), 2u);
  delete[] lone;
}

TEST_F(TextWidgetTest, LineBreaksAtBlanksWordsAndNewlines) {
  gfx::Paint paint;
  paint.SetTextSize(18);
  const std::u16string text = u"ab cd\nef";
  const CHAR16 *s = text.data(), *e = s + text.size();
  EXPECT_EQ(FindLineBreak(s, e, paint, 1000), 6u);  // up to and including the newline
  const float ab = paint.MeasureText(u"ab c", 4);
  EXPECT_EQ(FindLineBreak(s, e, paint, ab - 1), 3u);  // at the word start
  const float a = paint.MeasureText(u"ab", 2);
  EXPECT_EQ(FindLineBreak(s, e, paint, a + 1), 3u);  // the blank that passes stays on the line
  EXPECT_EQ(FindLineBreak(s, e, paint, 1), 1u);  // at least one character
  EXPECT_EQ(CountCharsInWidth(s, e, paint, 1), 1u);
  EXPECT_EQ(CountCharsInWidth(s, e, paint, paint.MeasureText(u"ab", 2)), 2u);  // reached exactly
}

}  // namespace
