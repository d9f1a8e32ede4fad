// The fan-curve editor and a fan chart on a fixed page through the node factory: the manual
// curve follows a point dragged with the mouse on the screen, and the chart draws its profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GuiHarness.h"
#include "StaticNodes.h"
#include "toolkit/DemoBoardImage.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/text/GuiFonts.h"
#include "widgets/FanCurveEditor.h"
#include "widgets/FanProfileChart.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT32 kPageStyle = 20, kEditorStyle = 21, kChartStyle = 22, kPointStyle = 23;
// Rows are grouped by style: each group closes with its own StyleEnd and the whole table with
// kStyleTableEnd, so a style added here needs both its rows and its end marker ahead of the last
// line.
constexpr StyleRow kStyles[] = {
    StyleValue(kPageStyle, 303, 1024), StyleValue(kPageStyle, 304, 768), StyleValue(kPageStyle, 306, 0xFF0B1533),
    StyleEnd(kPageStyle),
    StyleValue(kEditorStyle, 301, 100), StyleValue(kEditorStyle, 302, 100), StyleValue(kEditorStyle, 303, 515),
    StyleValue(kEditorStyle, 304, 266), StyleValue(kEditorStyle, 322, 0), StyleValue(kEditorStyle, 323, 0),
    StyleValue(kEditorStyle, 364, 10), StyleValue(kEditorStyle, 365, 10), StyleEnd(kEditorStyle),
    StyleValue(kChartStyle, 301, 700), StyleValue(kChartStyle, 302, 100), StyleValue(kChartStyle, 303, 250),
    StyleValue(kChartStyle, 304, 130), StyleValue(kChartStyle, 322, 0), StyleValue(kChartStyle, 323, 0),
    StyleValue(kChartStyle, 389, 0xFF1CECFE), StyleEnd(kChartStyle),
    StyleValue(kPointStyle, 303, 21), StyleValue(kPointStyle, 304, 21), StyleValue(kPointStyle, 306, 0xFFBBEBFF),
    StyleEnd(kPointStyle),
    kStyleTableEnd,
};
// Places of the five curve points inside their layout. From left to right y falls from 225 to 0,
// so the curve climbs; index 2, at (223, 100), is the point the test drags.
constexpr INT32 kPointX[5] = {0, 149, 223, 297, 371};
constexpr INT32 kPointY[5] = {225, 150, 100, 50, 0};

// Node 0 holds the editor and the chart; the five buttons, nodes 3 to 7, hang under the editor and
// are the points the test expects in its layout.
struct FanPage : StaticNodes<8> {
  FanPage() {
    Set(0, WidgetKind::PageContainer, 1, kPageStyle, ValueKind::None);
    Set(1, WidgetKind::FanCurveEditor, 2, kEditorStyle, ValueKind::None);
    Set(2, WidgetKind::FanProfileChart, 3, kChartStyle, ValueKind::None);
    AppendChildNode(&nodes[0], &nodes[1]);
    AppendChildNode(&nodes[0], &nodes[2]);
    for (int i = 3; i < 8; ++i) {
      Set(i, WidgetKind::Button, 4 + i, kPointStyle, ValueKind::None);
      AppendChildNode(&nodes[1], &nodes[i]);
    }
    // Applied last, through the root alone, so the tree has to be linked by now.
    ApplyStyleTable(&nodes[0], kStyles);
  }
};

class FanWidgetsScreen : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    GetPointerDispatcher()->PushRootView(ContentView());
    TscTicksPerSecond();
    InstallDemoImagePackage(platform());
    // A fatal assertion inside a helper returns from that helper alone, so setup has to stop here
    // by itself before it loads the fonts.
    if (HasFatalFailure()) return;
    ASSERT_EQ(LoadGuiFonts(), EFI_SUCCESS);
  }
  void Snapshot(const char *name) {
    if (const char *folder = std::getenv("VEXO_SCREENSHOTS")) WriteScreenPng(std::string(folder) + "/" + name);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Advance(16);
      Pass();
    }
  }
  // Counts pixels with red above 0xC0 and green and blue below 0x60, so slightly blended edges of
  // the curve still count. The point colour 0xFFBBEBFF does not: its red is 0xBB and its green
  // 0xEB.
  UINTN CountRed(INT32 x, INT32 y, INT32 w, INT32 h) const {
    UINTN count = 0;
    for (INT32 j = y; j < y + h; ++j)
      for (INT32 i = x; i < x + w; ++i) {
        const UINT32 p = Pixel(i, j);
        count += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60 ? 1 : 0;
      }
    return count;
  }
};

TEST_F(FanWidgetsScreen, TheManualCurveFollowsAPointDraggedWithTheMouse) {
  FanPage page;
  Show(&page.nodes[0]);
  auto *editor = static_cast<CFanCurveEditor *>(page.nodes[1].Widget);
  auto *chart = static_cast<CFanProfileChart *>(page.nodes[2].Widget);
  ASSERT_TRUE(editor != nullptr && editor->IsKindOf(CFanCurveEditor::kClass));
  ASSERT_TRUE(chart != nullptr && chart->IsKindOf(CFanProfileChart::kClass));
  ASSERT_EQ(editor->PointLayout()->PointCount(), 5u);
  for (UINT32 i = 0; i < 5; ++i) {
    // Fixed places give the drag a known start, which the final check on kPointY[2] relies on.
    editor->PointLayout()->Point(i)->SetX(kPointX[i]);
    editor->PointLayout()->Point(i)->SetY(kPointY[i]);
  }
  editor->SetFanCurveMode(kFanModeManual);
  editor->SaveFanCurvePoints();

  FAN_RECORD record = {};
  record.Mode = 0;
  record.Curves[0] = {{0, 60, 120, 180, 240}, {110, 80, 50, 20, 0}};
  const FAN_RECORD *pointer = &record;
  const UINT8 profile[16] = {1};
  const UINT8 *descriptor = profile;
  PropertyRecord *list = nullptr;
  // The property's value is the address of the record, not its contents, and the same goes for the
  // profile. Both are locals of the test, so they outlive the frames drawn below.
  ASSERT_EQ(AppendProperty(&list, 361, sizeof(pointer), &pointer), EFI_SUCCESS);
  ASSERT_EQ(AppendProperty(&list, 387, sizeof(descriptor), &descriptor), EFI_SUCCESS);
  chart->ApplyProperties(list);
  FreePropertyList(list);
  Frames(2);
  Snapshot("fan-widgets-1.png");
  // The red curve runs through point 2's place before the drag, not 60 px above it.
  CView *point = editor->PointLayout()->Point(2);
  const INT32 px = point->GetAbsoluteX(), py = point->GetAbsoluteY();
  // The box covers the place the point will be dragged to.
  EXPECT_EQ(CountRed(px + 5, py - 60, 20, 20), 0u);

  Press(px + 10, py + 10);
  Pass();
  {
    // The press alone, before any travel, has to put the point into move mode and make it the
    // pointer's target.
    auto *holder = point->GetDelegate()->AsViewHolder();
    EXPECT_TRUE(holder->MoveMode);
    EXPECT_TRUE(holder->MoveTracker().IsDragging());
    EXPECT_TRUE(point->IsPointerTarget());
  }
  // Four moves of 15 px end at py + 10 - 60 = py - 50. The release comes at that same place, so it
  // adds no travel.
  for (int i = 1; i <= 4; ++i) {
    Advance(10);
    Move(px + 10, py + 10 - 15 * i);
    Pass();
  }
  Release(px + 10, py - 50);
  Pass();
  Frames(2);
  Snapshot("fan-widgets-2.png");
  // The point keeps its offset to the pointer: it goes from 100 to 40, up by exactly the pointer's
  // 60 px.
  EXPECT_EQ(point->GetY(), kPointY[2] - 60);
  EXPECT_GT(CountRed(px + 5, py - 60, 20, 20), 0u);
  EXPECT_EQ(editor->Changed, 1);
}

}  // namespace
