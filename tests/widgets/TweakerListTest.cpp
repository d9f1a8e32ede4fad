// A long page of question rows in a vertical list on the demo board's screen: Down from the
// first row to the last keeps every focused row in sight, the wheel and a drag scroll the list
// inside its bounds, and the screen shows the scroll bar and the focused row's bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"
#include "widgets/RowContainer.h"
#include "widgets/SelectableValueLabel.h"
#include "widgets/VerticalListContainer.h"
#include "widgets/WidgetKinds.h"

#include <uefi/SimpleText.h>

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// The top byte is the alpha, 0x66 and 0x33, so both bars blend with what lies behind them. A
// screen pixel therefore doesn't equal these values, and the colour checks read the bar view's
// background instead.
constexpr UINT32 kFocusBar = 0x661CECFE, kHoverBar = 0x33F421CC;

// The Tweaker form's questions and values, more than fit the screen.
constexpr const char16_t *kRows[][2] = {
    {u"Performance Mode", u"Auto"},          {u"CPU Core Ratio", u"Auto"},
    {u"CPU Core Voltage Mode", u"Auto"},     {u"CPU Core Voltage", u"1.3500V"},
    {u"CPU Load-Line Calibration", u"Level 2"}, {u"SoC Voltage", u"Auto"},
    {u"VDDG CCD Voltage", u"Auto"},          {u"CLDO VDDP Voltage", u"Auto"},
    {u"1.8V PLL Voltage", u"Auto"},          {u"1.05V SB Voltage", u"Auto"},
    {u"Memory Frequency", u"DDR4-2933MHz"},  {u"DRAM Voltage", u"1.2000V"},
    {u"DRAM Timing Control", u"Manual"},     {u"DRAM CAS# Latency", u"16"},
    {u"DRAM RAS# to CAS# Read Delay", u"18"}, {u"DRAM RAS# to CAS# Write Delay", u"18"},
    {u"DRAM RAS# PRE Time", u"18"},          {u"DRAM RAS# ACT Time", u"38"},
    {u"DRAM RAS# to RAS# Delay", u"Auto"},   {u"Power Saving", u"Normal"},
    {u"Tuning Profile", u"Customized"},      {u"Fan Curve", u"Level 1"},
    {u"Spread Spectrum", u"Auto"},           {u"Overclock Protection", u"Level 3"},
};

// At both screen sizes: the page is authored on the 1024 x 768 grid and scaled.
class TweakerList : public WidgetWorld, public ::testing::WithParamInterface<UINT32> {
 protected:
  // The test parameter becomes the initial screen mode, so each test body runs once per screen
  // size.
  host::DisplayOptions Display() override {
    host::DisplayOptions options;
    options.initialMode = GetParam();
    return options;
  }
  void SetUp() override {
    WidgetWorld::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to stop
    // itself before it uses the screen.
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
    // Set before the widgets are made, as their properties are authored in grid units. At 1280 x
    // 1024 the factors are 1.25 across and about 1.333 down, so a list authored 688 high covers
    // about 917 pixels.
    gToolkit.ScaleX = (float)ScreenView()->GetWidth() / 1024.0f;
    gToolkit.ScaleY = (float)ScreenView()->GetHeight() / 768.0f;
    list_ = MakeWidgetOfKind(2002, ContentView());
    list_->ApplyProperties(Props({P(301, 40), P(302, 40), P(303, 944), P(304, 688), P(347, 4)}));
    // Read back from the view, so the sight and bounds checks compare screen pixels, not authored
    // units.
    top_ = list_->GetView()->GetAbsoluteY();
    height_ = list_->GetView()->GetHeight();
    for (const auto &row : kRows) AddRow(row[0], row[1]);
  }
  void TearDown() override {
    // Dropped here so that the fixture's own reference doesn't last until its members are
    // destroyed, after the world is torn down.
    list_.Reset();
    WidgetWorld::TearDown();
  }

  static VOID *Text(const char16_t *text) {
    // The terminator counts: "Auto" is 5 units, 10 bytes. AddRow hands SetData the same size.
    const UINTN bytes = (StrLen16(text) + 1) * sizeof(CHAR16);
    VOID *copy = AllocateZeroPool(bytes);
    std::memcpy(copy, text, bytes);
    return copy;
  }
  // Builds one row with a prompt label and a value side by side. Only the value takes the focus,
  // while the bar belongs to the row, so values_ and rows_ must grow together: index i in both
  // means the same row. The local references end with this method, and the raw pointers stay
  // usable because the parents keep the items.
  void AddRow(const char16_t *prompt, const char16_t *value) {
    RefPtr<CSetupItem> row = MakeWidgetOfKind(2004, list_->GetContentView());
    row->SetEngineHandle(&descriptor_);
    row->SetCallback(RecordEvent);
    row->ApplyProperties(Props({P(303, 900), P(304, 40), P(336, kFocusBar), P(337, kHoverBar), P(342, 10),
                                P(344, 20), P(407, 0)}));
    row->SetState(kItemNormal);
    RefPtr<CSetupItem> label = MakeWidgetOfKind(1001, row->GetContentView());
    label->ApplyProperties(Props({P(303, 420), P(304, 40), P(305, 0xFFFFFFFF), P(323, 6)}));
    label->SetValueKind(105);
    label->SetData(Text(prompt), (UINT32)((StrLen16(prompt) + 1) * 2));
    label->SetState(kItemNormal);
    RefPtr<CSetupItem> item = MakeWidgetOfKind(1013, row->GetContentView());
    item->SetEngineHandle(&descriptor_);
    item->ApplyProperties(Props({P(303, 300), P(304, 40), P(305, 0xFF5BEBE5), P(314, 0xFFFFFFFF), P(323, 6)}));
    item->SetCallback(RecordEvent);
    item->SetValueKind(105);
    item->SetData(Text(value), (UINT32)((StrLen16(value) + 1) * 2));
    item->SetFocusable(TRUE);
    item->SetState(kItemNormal);
    // Comes after the focusable flag and the state, so the entry is refreshed with both in place.
    item->RefreshFocusEntry();
    values_.push_back(item.Get());
    rows_.push_back(static_cast<CRowContainer *>(row.Get()));
  }
  CView *Scrolled() { return list_->GetContentView(); }
  // The whole view must fit; touching the top or bottom edge still counts as in sight.
  BOOLEAN InSight(const CView *view) {
    return view->GetAbsoluteY() >= top_ && view->GetAbsoluteY() + view->GetHeight() <= top_ + height_;
  }
  // Moves the clock on by 160 in ten steps with a pass after each, so positions are read after
  // time-driven movement has had its chance to run.
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      Advance(16);
      Pass();
    }
  }
  // The content stays between its start and its end (the scroll margin either side).
  void ExpectInBounds() {
    // The offset is 0 at the start and negative once scrolled. Content 960 high in a list of 688
    // would end at -272, so with a margin of 4 the offset may run from -276 to 4.
    const INT32 y = Scrolled()->GetY(), end = height_ - Scrolled()->GetHeight();
    const INT32 margin = (INT32)(4 * gToolkit.ScaleY);
    EXPECT_LE(y, margin);
    EXPECT_GE(y, end - margin);
  }

  RefPtr<CSetupItem> list_;
  INT32 top_ = 0, height_ = 0;
  std::vector<CSetupItem *> values_;
  std::vector<CRowContainer *> rows_;
};

TEST_P(TweakerList, DownWalksEveryRowInSightAndTheScreenShowsBothBars) {
  ASSERT_GT(Scrolled()->GetHeight(), height_);
  FocusFirstInListeners(Manager());
  PassUntilIdle();
  ASSERT_EQ(Focused(), values_[0]->GetView());
  EXPECT_EQ(rows_[0]->GetBarView()->GetBackgroundColor(), kFocusBar);
  for (size_t i = 1; i < values_.size(); ++i) {
    Key(SCAN_DOWN);
    PassUntilIdle();
    Settle();
    // Fatal, because after one wrong step every later index would be compared with the wrong row.
    ASSERT_EQ(Focused(), values_[i]->GetView()) << i;
    EXPECT_TRUE(InSight(values_[i]->GetView())) << i;
    EXPECT_EQ(rows_[i]->GetBarView()->GetBackgroundColor(), kFocusBar);
    EXPECT_EQ(rows_[i - 1]->GetBarView()->GetBackgroundColor(), 0u);
    ExpectInBounds();
    // Twenty rows of 40 make 800 authored units, more than the list's 688, so the list must have
    // scrolled by now. The screen width in the picture's name keeps the two modes from overwriting
    // each other.
    if (i == 20) {  // well past the first screen
      const char *shots = std::getenv("VEXO_SHOT_DIR");
      const std::filesystem::path folder = shots != nullptr ? std::filesystem::path(shots) : TempDir();
      EXPECT_TRUE(WriteScreenPng(folder / ("widgets-tweaker-list-" + std::to_string(ScreenView()->GetWidth()) + ".png")));
      // The scroll bar at the list's right edge, the focused row's bar behind its texts.
      CView *bar = static_cast<CVerticalListContainer *>(list_.Get())->GetScroller()->GetScrollBarView();
      ASSERT_TRUE(bar->IsVisible());
      EXPECT_EQ(Pixel(bar->GetAbsoluteX() + 1, bar->GetAbsoluteY() + bar->GetHeight() / 2), 0xFFFFFFFFu);
      const CView *focusBar = rows_[i]->GetBarView();
      // The second pixel lies right of the list, whose authored right edge is 984 of 1024, so it
      // shows the bare screen.
      EXPECT_NE(Pixel(focusBar->GetAbsoluteX() + focusBar->GetWidth() - 20, focusBar->GetAbsoluteY() + 5),
                Pixel(ScreenView()->GetWidth() - 10, top_ + 2));
    }
  }
  // Down on the last row stays there, at the end.
  Key(SCAN_DOWN);
  PassUntilIdle();
  Settle();
  EXPECT_EQ(Focused(), values_.back()->GetView());
  EXPECT_TRUE(InSight(values_.back()->GetView()));
  ExpectInBounds();
}

TEST_P(TweakerList, TheWheelAndADragScrollInsideTheBounds) {
  FocusFirstInListeners(Manager());
  PassUntilIdle();
  // The pointer is placed over the list before the wheel turns.
  Move(400, 300);
  Wheel(-5);  // five notches down: five rows on
  PassUntilIdle();
  Settle();
  EXPECT_EQ(Focused(), values_[5]->GetView());
  // Thirty notches from row 5 would pass the last index, 23, so the focus has to stop there.
  Wheel(-30);
  PassUntilIdle();
  Settle();
  EXPECT_EQ(Focused(), values_.back()->GetView());
  EXPECT_TRUE(InSight(values_.back()->GetView()));
  ExpectInBounds();

  // A drag far past the start: the content follows, then stops at its start.
  const INT32 before = Scrolled()->GetY();
  // The pointer stays inside the list: from 160 below its top to 8 above its bottom. At scale 1
  // that is 520 pixels, reached at step 13 of 40 each; the remaining moves hold it there.
  const INT32 x = list_->GetView()->GetAbsoluteX() + 460, start = top_ + 160, stop = top_ + height_ - 8;
  Press(x, start);
  PassUntilIdle();
  for (int step = 1; step <= 20; ++step) {
    Advance(10);
    Move(x, start + 40 * step > stop ? stop : start + 40 * step);
    PassUntilIdle();
    ExpectInBounds();
  }
  EXPECT_GT(Scrolled()->GetY(), before);
  Release(x, stop);
  PassUntilIdle();
  Settle();
  ExpectInBounds();
  // Stricter than the bounds check, which allows the margin: once released and settled, the
  // content may not rest below its start.
  EXPECT_LE(Scrolled()->GetY(), 0);
}

// The values are the screen modes Display receives. A third value would also be named At1280x1024
// here, and GoogleTest rejects duplicate names, so extend the name function with it.
INSTANTIATE_TEST_SUITE_P(Modes, TweakerList, ::testing::Values(1u, 2u),
                         [](const auto &screen) { return screen.param == 1 ? "At1024x768" : "At1280x1024"; });

}  // namespace
