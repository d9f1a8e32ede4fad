// The fan-curve editor and the fan chart: the area's conversions, the drag rules of the three
// inner points driven through the host pointer, the tooltip's screen edges, the release that
// tells the owner, the curves as a recording painter sees them, and the chart's two forms.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ReorderWorld.h"
#include "pages/fans/FanRecords.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/text/TooltipBox.h"
#include "widgets/FanCurveCoordinates.h"
#include "widgets/FanCurveEditor.h"
#include "widgets/FanProfileChart.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// Checks the widgets on two paths: pointer drags change the point views and raise owner events,
// while DrawCurves and DrawChart are called directly with a painter that stores vertices instead
// of drawing them. FanEditor places five point views and snapshots them, so a restore returns to
// known pixels; FanChart builds a chart from a property list and, for one form, a fan record. The
// recording painter only appends, so a second drawing needs a fresh painter for its indices to
// start at zero.
class RecordingPainter final : public CFanCurvePainter {
 public:
  struct Line {
    std::vector<std::pair<float, float>> points;
    UINT32 color;
  };
  // The points are copied because the caller's array need not outlive the call. The width is
  // dropped, and no entry goes into calls, so the order of lines against clips and images is not
  // recorded.
  void Polyline(const gfx::Point *points, size_t count, float width, UINT32 color) override {
    Line line{{}, color};
    for (size_t i = 0; i < count; ++i) line.points.push_back({points[i].x, points[i].y});
    lines.push_back(line);
  }
  void Save() override { calls.push_back("save"); }
  void Restore() override { calls.push_back("restore"); }
  void ClipPolygon(const gfx::Point *points, size_t count) override {
    calls.push_back("clip");
    clip.assign(points, points + count);
  }
  void Image(const EFI_GUID &, UINT16 id, const gfx::Rect &) override { calls.push_back("image " + std::to_string(id)); }

  std::vector<Line> lines;
  std::vector<std::string> calls;
  std::vector<gfx::Point> clip;
};

using Points = std::vector<std::pair<float, float>>;

// Point positions (top-left, point-area pixels) of a manual curve: 0, 30, 45, 60 and 75 degrees.
constexpr INT32 kStartX[5] = {0, 149, 223, 297, 371};
// Y grows downwards, so a smaller value is a higher duty. The drawn curves add the offset of 10:
// point 1 at (149, 150) becomes the vertex (159, 160).
constexpr INT32 kStartY[5] = {250, 150, 100, 50, 0};

// The point views are held as raw pointers beside the editor, in index order from 0 to 4; the
// tests use those indices for the fixed ends (0 and 4) and the movable points (1 to 3).
class FanEditor : public ReorderWorld {
 protected:
  // A 515 x 266 editor at (100, 100) without insets, offsets 10, five 21 x 21 points, Manual.
  void SetUp() override {
    ReorderWorld::SetUp();
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2009, ContentView());
    ASSERT_TRUE(made);
    editor_ = static_cast<CFanCurveEditor *>(made.Get());
    editor_->ApplyProperties(Props({P(301, 100), P(302, 100), P(303, 515), P(304, 266), P(322, 0), P(323, 0),
                                    P(364, 10), P(365, 10)}));
    for (int i = 0; i < 5; ++i) {
      CView *point = AddItem(editor_->GetContentView(), 21, 21)->GetView();
      point->SetX(kStartX[i]);
      point->SetY(kStartY[i]);
      points_.push_back(point);
    }
    editor_->SetFanCurveMode(kFanModeManual);
    // The snapshot must follow the positioning above: RestoreFanCurvePoints returns the points to
    // what is saved here, and the manual drawing shows it as its first line.
    editor_->SaveFanCurvePoints();
    editor_->SetEngineHandle(&descriptor_);
    editor_->SetCallback(RecordEvent);
    Pass();
  }
  // A session tooltip as the graphical setup makes one.
  CView *AttachTooltip() {
    tooltip_ = CTooltipBox::Make(ScreenView());
    tooltip_->GetView()->SetVisible(FALSE);
    Repaint()->TooltipView = tooltip_->GetView();
    return tooltip_->GetView();
  }
  void TearDown() override {
    // The session's pointer is cleared before the tooltip's view is removed and its reference
    // dropped, so it does not outlive the view. The base teardown comes last because these steps
    // still need the screen view and the repaint state.
    if (Repaint() != nullptr) Repaint()->TooltipView = nullptr;
    if (tooltip_) ScreenView()->RemoveChild(tooltip_->GetView());
    tooltip_ = nullptr;
    ReorderWorld::TearDown();
  }

  CFanCurveEditor *editor_ = nullptr;
  std::vector<CView *> points_;
  RefPtr<CTooltipBox> tooltip_;
};

TEST(FanCurveCoordinates, TemperaturesAndDutiesRoundTripWithinOneUnit) {
  // Temperatures become whole pixels and back, so rounding may cost one unit; the comparison
  // allows exactly that.
  for (INT32 t = 0; t <= 100; ++t) EXPECT_NEAR(FanTemperatureAt(FanXOfTemperature(t)), t, 1) << t;
  for (INT32 y = 0; y <= kFanCurveHeight; ++y) {
    const INT32 percent = FanDutyPercentAt(y);
    // Turns a percentage back into a y, rounding to the nearest pixel and counting from the
    // bottom: with a height of 246, 50 percent gives 246 - 123 = 123, and 100 percent gives 0.
    const INT32 back = kFanCurveHeight - (INT32)((float)percent * kFanCurveHeight / 100.0f + 0.5f);
    EXPECT_NEAR(FanDutyPercentAt(back), percent, 1) << y;
  }
  EXPECT_EQ(FanXOfTemperature(75), 371);
  EXPECT_EQ(FanTemperatureAt(371), 75);
  EXPECT_EQ(FanDutyPercentAt(0), 100);
  EXPECT_EQ(FanDutyPercentAt(246), 0);
}

// Some rows drag one point and check another, because a vertical drag pushes a neighbour to keep
// the duty rising. Point 2 dragged up 80 goes from 100 to 20 and takes point 3 from 50 to 20;
// dragged down 80 it reaches 180 and takes point 1 from 150 to 180. Sideways the dragged point
// itself is limited: 297 + 100 = 397 ends at 371.
TEST_F(FanEditor, DraggedPointsKeepTheirOrderAndARisingDuty) {
  struct Case {
    const char *what;
    int point;
    INT32 dx, dy;
    int checked;  // the point whose position is checked
    INT32 x, y;
  };
  const Case cases[] = {
      {"2 over 3 stops 5 degrees left of it", 2, 80, 0, 2, FanXOfTemperature(55), 100},
      {"1 left of 0 lands at 0's temperature", 1, -200, 0, 1, 0, 150},
      {"3 past 4 lands at 75 degrees", 3, 100, 0, 3, 371, 50},
      {"2 above 3 raises 3", 2, 0, -80, 3, 297, 20},
      {"2 below 1 lowers 1", 2, 0, 80, 1, 149, 180},
      {"below the area stops at the bottom less its height", 1, 0, 200, 1, 149, 266 - 21},
  };
  for (const Case &c : cases) {
    // Puts all points back on the snapshot, so a neighbour pushed by the previous row does not
    // shift the expected numbers of the next one.
    editor_->RestoreFanCurvePoints();
    Pass();
    Drag(points_[c.point], c.dx, c.dy);
    EXPECT_EQ(points_[c.checked]->GetX(), c.x) << c.what;
    EXPECT_EQ(points_[c.checked]->GetY(), c.y) << c.what;
    EXPECT_EQ(points_[0]->GetX(), 0) << c.what;  // the fixed ends stay
    EXPECT_EQ(points_[4]->GetX(), 371) << c.what;
  }
}

TEST_F(FanEditor, AReleaseTellsTheOwnerAndUndoReturnsToTheSnapshot) {
  Drag(points_[2], 0, -30);
  // The list must hold exactly one event for the whole drag, so a report for an intermediate move
  // would fail here.
  EXPECT_EQ(EventCodes(), (std::vector<UINT32>{kEventActivate}));
  EXPECT_EQ(editor_->Changed, 1);
  EXPECT_EQ(points_[2]->GetY(), 70);
  // Undo also clears Changed, so the editor counts as unedited once the point is back at 100.
  editor_->RestoreFanCurvePoints();
  EXPECT_EQ(points_[2]->GetY(), 100);
  EXPECT_EQ(editor_->Changed, 0);
}

TEST_F(FanEditor, TheTooltipShowsTheDraggedPointUnlessItWouldLeaveTheScreen) {
  CView *tooltip = AttachTooltip();
  // The pointer stays away from the edges: the tooltip follows with the point's values.
  Drag(points_[2], 20, -20, 2, false);
  EXPECT_TRUE(tooltip->IsVisible());
  auto *box = static_cast<CTooltipBox *>(tooltip->GetDelegate());
  // The text is built from the point's position after the drag, not from the pointer. It writes
  // exactly two digits, which holds only for 10 to 99 degrees; the point starts at 45 and moves 20
  // pixels. Only this first part of the tooltip is compared.
  const std::u16string expected = u"Temperature: " + std::u16string(1, u'0' + FanTemperatureAt(points_[2]->GetX()) / 10) +
                                  std::u16string(1, u'0' + FanTemperatureAt(points_[2]->GetX()) % 10) + u"\u00B0C";
  EXPECT_EQ(std::u16string(box->GetTextWidget()->GetText()).substr(0, expected.size()), expected);
  EXPECT_EQ(tooltip->GetY(), y_ + 32);
  Drop();
  EXPECT_FALSE(tooltip->IsVisible());
  // Hiding also collapses the width to 0, so the next press has to size the tooltip again.
  EXPECT_EQ(tooltip->GetWidth(), 0);

  // Within 115 px of the right edge or 57 px of the bottom the tooltip does not follow.
  const INT32 rightRoom = (INT32)gToolkit.ScreenWidth - 115 - (points_[3]->GetAbsoluteX() + 10);
  // The pointer goes from the point's centre to exactly 115 pixels from the right edge, in one
  // step. Intermediate moves would still be far enough from the edge for the tooltip to follow,
  // which would blur what the check shows. The button stays down so that the tooltip can be
  // examined before the release.
  Drag(points_[3], rightRoom, 0, 1, false);
  EXPECT_NE(tooltip->GetX(), x_);  // left where the press showed it
  Drop();
  // The same boundary vertically: the centre of the 21 pixel point is 10 below its top, so adding
  // this distance puts the pointer exactly 57 pixels above the bottom.
  const INT32 bottomRoom = (INT32)gToolkit.ScreenHeight - 57 - (points_[1]->GetAbsoluteY() + 10);
  Drag(points_[1], 0, bottomRoom, 1, false);
  EXPECT_NE(tooltip->GetY(), y_ + 32);
  Drop();
}

TEST_F(FanEditor, APresetModeHidesThePointsAndDrawsItsCurveInCyan) {
  FAN_RECORD record = {};
  record.Mode = 1;
  const FAN_CURVE silent = {{0, 100, 150, 200, 300}, {200, 150, 100, 50, 0}};
  record.Curves[pages::FanCurveSlot(1)] = silent;
  FAN_RECORD *pointer = &record;
  PropertyRecord *list = nullptr;
  // The property's value is the address of the record, hence the size of a pointer and the address
  // of a pointer variable.
  ASSERT_EQ(AppendProperty(&list, 361, sizeof(pointer), &pointer), EFI_SUCCESS);
  editor_->ApplyProperties(list);
  FreePropertyList(list);

  editor_->SetFanCurveMode(1);
  for (CView *point : points_) EXPECT_FALSE(point->IsVisible());
  // Hiding the points is not enough on its own; the layout's drag switch is off as well, which the
  // press at the end relies on.
  EXPECT_FALSE(editor_->PointLayout()->DragEnabled);
  RecordingPainter painter;
  editor_->DrawCurves(painter);
  ASSERT_EQ(painter.lines.size(), 1u);
  EXPECT_EQ(painter.lines[0].color, kFanCurveColor);
  // Eight vertices for five points, all shifted by 10: the bottom left corner (10, 256), the left
  // edge at the first duty (10, 210), the five points from (0, 200) to (300, 0), and the last duty
  // carried on to the right edge at 505.
  EXPECT_EQ(painter.lines[0].points, (Points{{10, 256}, {10, 210}, {10, 210}, {110, 160}, {160, 110}, {210, 60},
                                             {310, 10}, {505, 10}}));

  // A press where a point was moves nothing.
  Drag(points_[2], 40, 0);
  // The preset's third x is 150, yet the view still stands at 223: a preset is drawn from the
  // record and leaves the manual positions alone.
  EXPECT_EQ(points_[2]->GetX(), kStartX[2]);
}

TEST_F(FanEditor, ManualDrawsTheSnapshotThenThePointsAndFanStopRunsAlongTheBottom) {
  Drag(points_[3], 0, -20);
  RecordingPainter painter;
  editor_->DrawCurves(painter);
  ASSERT_EQ(painter.lines.size(), 2u);
  EXPECT_EQ(painter.lines[0].color, kFanSnapshotColor);
  EXPECT_EQ(painter.lines[1].color, kFanManualColor);
  // The snapshot keeps point 3 at 60 although it has been dragged. The curve starts level at point
  // 1's height: the left edge is at 160, and point 0's own y of 250 appears nowhere.
  EXPECT_EQ(painter.lines[0].points, (Points{{10, 256}, {10, 160}, {159, 160}, {159, 160}, {233, 110}, {307, 60},
                                             {381, 10}, {505, 10}}));
  EXPECT_EQ(painter.lines[1].points[5], (std::pair<float, float>{307, 40}));

  // With the fan stopped, the second vertex changes from (10, 160) to (159, 256), so the curve
  // stays on the bottom until it reaches point 1's temperature.
  editor_->FanStop = 1;
  RecordingPainter stopped;
  editor_->DrawCurves(stopped);
  EXPECT_EQ(stopped.lines[1].points[1], (std::pair<float, float>{159, 256}));  // along the bottom to point 1
}

class FanChart : public WidgetHarness {
 protected:
  // Makes a chart of 100 x 50. The descriptor and the record are passed by address, so the callers
  // keep both in scope until they have drawn. Checks here are EXPECT, since ASSERT cannot be used
  // in a function that returns a value.
  CFanProfileChart *MakeChart(const UINT8 (&descriptor)[16], const FAN_RECORD *record = nullptr) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(1016, ContentView());
    EXPECT_TRUE(made);
    auto *chart = static_cast<CFanProfileChart *>(made.Get());
    PropertyRecord *list = nullptr;
    const UINT8 *d = descriptor;
    UINT32 value = 100;
    EXPECT_EQ(AppendProperty(&list, 303, sizeof(value), &value), EFI_SUCCESS);
    value = 50;
    EXPECT_EQ(AppendProperty(&list, 304, sizeof(value), &value), EFI_SUCCESS);
    EXPECT_EQ(AppendProperty(&list, 387, sizeof(d), &d), EFI_SUCCESS);
    value = 0xFF00FF00;
    EXPECT_EQ(AppendProperty(&list, 389, sizeof(value), &value), EFI_SUCCESS);
    if (record != nullptr) EXPECT_EQ(AppendProperty(&list, 361, sizeof(record), &record), EFI_SUCCESS);
    chart->ApplyProperties(list);
    FreePropertyList(list);
    return chart;
  }
};

// One sample per pixel of width. With a maximum of 100 and a height of 50, a sample of 50 lies at
// y 25, 100 at y 0, and -20 is held at the bottom, y 50.
TEST_F(FanChart, TheSeriesFillsUnderItsSamplesAndAMaximumOfZeroDrawsNothing) {
  const UINT8 series[16] = {0, 0, 0, 0, 0, 0, 100, 0};
  CFanProfileChart *chart = MakeChart(series);
  ASSERT_EQ(chart->SampleCount(), 100u);
  chart->Samples()[0] = 50;
  chart->Samples()[1] = -20;  // below 0: drawn as 0
  chart->Samples()[2] = 100;
  RecordingPainter painter;
  chart->DrawChart(painter);
  // The clip sits between save and restore, so it confines the image to the area under the curve
  // and does not outlast it.
  EXPECT_EQ(painter.calls, (std::vector<std::string>{"save", "clip", "image 1838", "restore"}));
  // One starting vertex on the bottom, 100 samples at indices 1 to 100, and two more that close
  // the polygon; index 101 is still at x 99, the last sample's column. The line below has only the
  // 100 samples.
  ASSERT_EQ(painter.clip.size(), 103u);
  EXPECT_EQ(painter.clip[0].y, 50);
  EXPECT_EQ(painter.clip[1].y, 25);
  EXPECT_EQ(painter.clip[2].y, 50);
  EXPECT_EQ(painter.clip[3].y, 0);
  EXPECT_EQ(painter.clip[101].x, 99);
  ASSERT_EQ(painter.lines.size(), 1u);
  EXPECT_EQ(painter.lines[0].points.size(), 100u);
  EXPECT_EQ(painter.lines[0].color, kFanChartSeriesColor);

  const UINT8 empty[16] = {};
  RecordingPainter none;
  MakeChart(empty)->DrawChart(none);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_TRUE(none.lines.empty());
}

TEST_F(FanChart, TheProfileFormDrawsTheModesCurveAndManualStartsLevel) {
  FAN_RECORD record = {};
  record.Mode = 3;
  // Mode 3 reads slot 4, so the mode is not itself the index. The first duty of 45 differs from
  // the second, 30, so that levelling the start is visible in the result.
  record.Curves[4] = {{0, 20, 40, 60, 80}, {45, 30, 20, 10, 0}};
  const UINT8 profile[16] = {1};
  CFanProfileChart *chart = MakeChart(profile, &record);
  RecordingPainter painter;
  chart->DrawChart(painter);
  ASSERT_EQ(painter.lines.size(), 1u);
  // The colour comes from property 389, unlike the series form, which uses a fixed one.
  EXPECT_EQ(painter.lines[0].color, 0xFF00FF00u);
  // The manual curve's first duty is taken from point 1.
  EXPECT_EQ(painter.lines[0].points[1].second, 30);
  EXPECT_EQ(painter.lines[0].points[2], (std::pair<float, float>{0, 30}));

  chart->SetState(kItemHidden);
  EXPECT_FALSE(chart->GetView()->IsVisible());
  chart->SetState(kItemNormal);
  EXPECT_TRUE(chart->GetView()->IsVisible());
}

}  // namespace
