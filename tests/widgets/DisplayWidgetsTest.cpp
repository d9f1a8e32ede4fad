// The progress bar's widths and the separator line, then a static page of label rows like the
// demo board's main form with a progress bar and a separator, checked on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "widgets/ProgressBar.h"
#include "widgets/SeparatorLine.h"
#include "widgets/TextLabel.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

using DisplayWidgets = WidgetWorld;

// Checks the progress bar and the separator by the sizes and colours of their views, then puts
// both on a page of labels and checks the drawn result. Values reach the widgets as pool blocks
// passed to SetData, and the tests do not free them afterwards. The page test works from one
// running vertical position, so the places of the line, the bar and the sampled pixels all follow
// from the number of rows.
VOID *Number(UINT32 value) {
  auto *block = static_cast<UINT32 *>(AllocateZeroPool(sizeof(UINT32)));
  *block = value;
  return block;
}

TEST_F(DisplayWidgets, TheBarIsTheWholePercentageOfItsTrack) {
  RefPtr<CSetupItem> made = MakeWidgetOfKind(1012, ContentView());
  ASSERT_TRUE(made);
  auto *bar = static_cast<CProgressBar *>(made.Get());
  // 402 leaves a track of 400 inside a one-pixel margin on both sides, so each percent is 4
  // pixels.
  bar->GetView()->SetWidth(402);
  bar->GetView()->SetHeight(20);
  EXPECT_EQ(bar->GetView()->GetBackgroundColor(), kProgressTrackColor);
  struct Case {
    UINT32 value, maximum;
    INT32 width;
  };
  // The percentage is cut to a whole number before it is scaled: 2 of 3 is 66 %, which gives 264
  // and not the 266 of a direct division.
  const Case cases[] = {
      {0, 100, 0},   {50, 100, 200}, {100, 100, 400}, {2, 3, 264},
      {50, 0, 200},  // a maximum of 0 counts as 100
      {250, 100, 400}, {0xFFFFFFFF, 7, 400},  // above the maximum: full, without wrapping
  };
  for (const Case &c : cases) {
    bar->SetData(Number(c.value), c.maximum);
    EXPECT_EQ(bar->GetBarView()->GetWidth(), c.width) << c.value << "/" << c.maximum;
    EXPECT_EQ(bar->GetBarView()->GetBackgroundColor(), kProgressBarColor);
  }
  bar->SetData(nullptr, 100);  // no value: the bar stays
  EXPECT_EQ(bar->GetBarView()->GetWidth(), 400);
  bar->GetView()->SetWidth(302);  // full until the next value
  // A resize alone does not work out the percentage again: a full bar set at this width would be
  // 300, two less than the view.
  EXPECT_EQ(bar->GetBarView()->GetWidth(), 301);
  EXPECT_EQ(bar->GetBarView()->GetHeight(), 18);
}

TEST_F(DisplayWidgets, ASeparatorIsATwoPixelLineInItsColourOrWhite) {
  RefPtr<CSetupItem> made = MakeWidgetOfKind(1018, ContentView());
  ASSERT_TRUE(made);
  made->ApplyProperties(Props({P(302, 10), P(303, 500), P(304, 40)}));
  CView *line = made->GetContentView();
  EXPECT_EQ(line->GetForegroundColor(), kSeparatorDefaultColor);
  EXPECT_EQ(line->GetHeight(), kSeparatorThickness);
  EXPECT_EQ(line->GetWidth(), 500);
  // Half of the height 40. The top of 10 does not enter, because the line is placed inside the
  // item's own view.
  EXPECT_EQ(line->GetY(), 20);
  // Only the height and the colour change here. The line moves to 90 / 2 = 45 and stays two pixels
  // thick.
  made->ApplyProperties(Props({P(304, 90), P(305, 0xFF08E0E0)}));
  EXPECT_EQ(line->GetHeight(), kSeparatorThickness);
  EXPECT_EQ(line->GetY(), 45);
  EXPECT_EQ(line->GetForegroundColor(), 0xFF08E0E0u);
}

// The main form's prompts as a static page: labels in a column, their values beside them.
TEST_F(DisplayWidgets, AStaticPageOfRowsShowsEveryPromptABarAndALine) {
  const char16_t *prompts[] = {u"BIOS Information", u"BIOS Version", u"Build Date", u"Model",
                               u"System Language", u"System Date", u"System Time", u"Asset Tag", u"Setup Mode"};
  // Paired with the prompts by index, so both arrays need the same length. An empty text stands
  // for a row without a value.
  const char16_t *values[] = {u"", u"0409 x64", u"08/24/2018", u"KYX Q770-NOVA MARINE", u"English",
                              u"03/07/2024", u"09:05:07", u"", u"Advanced Mode"};
  std::vector<RefPtr<CSetupItem>> items;
  INT32 y = 60;
  // Rows are 44 apart and labels 40 high, which leaves a gap of 4. After nine rows y is 60 + 9 *
  // 44 = 456, where the separator goes.
  for (size_t i = 0; i < std::size(prompts); ++i, y += 44) {
    for (int column = 0; column < 2; ++column) {
      const char16_t *text = column == 0 ? prompts[i] : values[i];
      if (*text == 0) continue;
      RefPtr<CSetupItem> label = MakeWidgetOfKind(1001, ContentView());
      label->ApplyProperties(Props({P(301, column == 0 ? 80 : 420), P(302, (UINT32)y), P(303, 320), P(304, 40),
                                    P(305, column == 0 ? 0xFFFFFFFF : 0xFF5BEBE5)}));
      label->SetValueKind(105);
      // The terminating zero is part of the size handed over with the block.
      const UINTN bytes = (StrLen16(text) + 1) * sizeof(CHAR16);
      VOID *copy = AllocateZeroPool(bytes);
      std::memcpy(copy, text, bytes);
      label->SetData(copy, (UINT32)bytes);
      // Keeps a reference to each label until the test ends.
      items.push_back(std::move(label));
    }
  }
  RefPtr<CSetupItem> line = MakeWidgetOfKind(1018, ContentView());
  line->ApplyProperties(Props({P(301, 80), P(302, (UINT32)y), P(303, 660), P(304, 10)}));
  RefPtr<CSetupItem> made = MakeWidgetOfKind(1012, ContentView());
  auto *bar = static_cast<CProgressBar *>(made.Get());
  // Starts 30 below the separator's top and is 20 high, so y + 40 samples its middle row.
  bar->ApplyProperties(Props({P(301, 80), P(302, (UINT32)y + 30), P(303, 402), P(304, 20)}));
  bar->SetData(Number(50), 100);
  PassUntilIdle();
  Pass();

  const std::vector<std::string> texts = Texts();
  for (const char16_t *prompt : prompts) {
    const std::string wanted = Utf16ToUtf8(prompt);
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
  }
  // The separator: white in its middle two rows only.
  EXPECT_EQ(Pixel(300, y + 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(300, y + 6), 0xFFFFFFFFu);
  // The item is 10 high and its line takes rows 5 and 6, so rows 3 and 8 lie inside the item but
  // beside the line.
  EXPECT_NE(Pixel(300, y + 3), 0xFFFFFFFFu);
  EXPECT_NE(Pixel(300, y + 8), 0xFFFFFFFFu);
  // The bar: orange over its first half (200 of 400 px), white after it.
  EXPECT_EQ(Pixel(80 + 1 + 100, y + 40), kProgressBarColor);
  // 80 is the bar's left edge, 1 the margin and 199 the last of the 200 orange columns, counted
  // from 0.
  EXPECT_EQ(Pixel(80 + 1 + 199, y + 40), kProgressBarColor);
  EXPECT_EQ(Pixel(80 + 1 + 201, y + 40), kProgressTrackColor);
  const char *shots = std::getenv("VEXO_SHOT_DIR");
  const std::filesystem::path folder = shots != nullptr ? std::filesystem::path(shots) : TempDir();
  EXPECT_TRUE(WriteScreenPng(folder / "widgets-static-page.png"));
}

}  // namespace
