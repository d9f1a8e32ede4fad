// The scale gauge's tick ring drawn onto a recording painter (ticks, majors and labels by the
// angles), the needles turned to the value with its text, and a dial given by package and id.
#include <gtest/gtest.h>

#include <cstring>

#include "WidgetWorld.h"
#include "lib/Utf16.h"
#include "toolkit/images/ImagePackage.h"
#include "widgets/ScaleGauge.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// Every line and label with the turn the painter stood at when it came.
class RecordingPainter final : public CScalePainter {
 public:
  // One drawn line, without its end points: the turn in force already tells where on the ring it
  // stands.
  struct Tick {
    float angle;
    float width;
    UINT32 color;
  };
  struct Text {
    float angle;
    std::string text;
  };
  // Saves and restores nest like a stack, and each Restore needs an earlier Save, since it reads
  // the last saved angle without checking for one.
  void Save() override { saved_.push_back(angle_); }
  void Restore() override {
    angle_ = saved_.back();
    saved_.pop_back();
  }
  // Turns add up, as they would on a real painter; the centre is ignored because the tests look at
  // angles only.
  void Turn(float degrees, float, float) override { angle_ += degrees; }
  void Line(float, float, float, float, float width, UINT32 color) override { ticks.push_back({angle_, width, color}); }
  void Label(const CHAR16 *text, float, float, float, UINT32) override { labels.push_back({angle_, Utf16ToUtf8(text)}); }

  std::vector<Tick> ticks;
  std::vector<Text> labels;
  // True when every Save was matched and the painter is back at its starting angle. The exact
  // comparison with 0 works because Restore copies the saved value back instead of turning the
  // other way, which could leave a rounding error.
  BOOLEAN Balanced() const { return saved_.empty() && angle_ == 0; }

 private:
  float angle_ = 0;
  std::vector<float> saved_;
};

UINT32 FloatBits(float value) {
  UINT32 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

class Gauges : public WidgetWorld {
 protected:
  CScaleGauge *MakeGauge(float start, float end, std::vector<StyleRow> rows = {}) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(1009, ContentView());
    EXPECT_TRUE(made);
    auto *gauge = static_cast<CScaleGauge *>(made.Get());
    // The common rows go in front, so the rows a test passes are applied after the position, size
    // and angles.
    rows.insert(rows.begin(), {P(301, 100), P(302, 100), P(303, 200), P(304, 200), P(517, FloatBits(start)),
                               P(518, FloatBits(end))});
    gauge->ApplyProperties(Props(rows));
    gauge->SetValueKind(102);  // unsigned 16-bit
    return gauge;
  }
};

TEST_F(Gauges, TheRingHasItsTicksAndLabelsByTheAngles) {
  struct Case {
    float start, end;
    size_t ticks, majors;
    std::vector<std::string> labels;
  };
  // The scale runs to 900, with a tick every 6 degrees and a major every 30. Over 270 degrees that
  // is 270 / 6 + 1 = 46 ticks and 10 majors, labelled in steps of 900 x 30 / 270 = 100. On a full
  // circle the last major falls on the first, so 13 majors get only 12 labels and 900 is left out.
  // An end before the start draws nothing.
  const Case cases[] = {
      {135, 405, 46, 10, {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900"}},
      {0, 360, 61, 13, {"0", "75", "150", "225", "300", "375", "450", "525", "600", "675", "750", "825"}},
      {200, 100, 0, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end);
    CScaleGauge *gauge = MakeGauge(c.start, c.end);
    RecordingPainter painter;
    gauge->DrawScale(painter);
    EXPECT_TRUE(painter.Balanced());
    ASSERT_EQ(painter.ticks.size(), c.ticks);
    size_t majors = 0;
    for (size_t i = 0; i < painter.ticks.size(); ++i) {
      // Each tick stands at 90 degrees past its own angle; majors every 30 degrees are wider.
      EXPECT_FLOAT_EQ(painter.ticks[i].angle, 90 + c.start + 6 * (float)i);
      // Five ticks of 6 degrees make the 30 between majors, counted from the start angle, so the
      // first tick is a major.
      const BOOLEAN major = i % 5 == 0;
      EXPECT_EQ(painter.ticks[i].width, major ? 3.0f : 2.0f);
      EXPECT_EQ(painter.ticks[i].color, major ? 0xFFD06515u : 0xFF404040u);
      majors += major ? 1 : 0;
    }
    EXPECT_EQ(majors, c.majors);
    std::vector<std::string> labels;
    for (const auto &label : painter.labels) labels.push_back(label.text);
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(Gauges, TheNeedlesTurnToTheValueAndItsTextShows) {
  CScaleGauge *gauge = MakeGauge(135, 405);
  struct Case {
    UINT16 value;
    INT32 rotation;
    const char *text;
  };
  // 135 + 270 x v / 900 + 90, truncated; past 900 the needles go beyond the end.
  for (const Case &c : {Case{0, 225, "0"}, Case{450, 360, "450"}, Case{1000, 525, "1000"}}) {
    // The buffer's type has to match value kind 102, set in MakeGauge, which reads 16 bits.
    auto *value = static_cast<UINT16 *>(AllocateZeroPool(sizeof(UINT16)));
    *value = c.value;
    gauge->SetData(value, sizeof(UINT16));
    // All needles share one rotation, and it is not folded into one turn: 450 gives 135 + 135 + 90
    // = 360 rather than 0, and 1000 gives 135 + 300 + 90 = 525.
    for (UINTN i = 0; i < kGaugeNeedleCount; ++i) EXPECT_EQ(gauge->GetNeedle(i)->GetRotation(), c.rotation);
    EXPECT_EQ(Utf16ToUtf8(gauge->GetValueText()->GetText()), c.text);
  }
  EXPECT_EQ(gauge->GetNeedle(0)->GetPivotX(), 100);
  // The float constant matters: 0.57f * 200 rounds to 114, while the same product in double falls
  // just below and would be cut to 113.
  EXPECT_EQ(gauge->GetValueText()->GetView()->GetX(), (INT32)(0.57f * 200));
}

// Two pairs of rows name the images: 559 with 562 for the dial, 560 with 563 for the first needle.
// The second needle is given none and must stay without one.
TEST_F(Gauges, ADialGivenByIdIsShown) {
  CScaleGauge *gauge = MakeGauge(
      135, 405, {StyleGuid(1, 559, kImagePackageGuid), P(562, 2560), StyleGuid(1, 560, kImagePackageGuid), P(563, 2561)});
  // A loose view fetches the same image by its id for comparison. ShowsImage is checked as well,
  // because two views without an image could also compare equal.
  RefPtr<CView> probe = CView::Make();
  probe->SetImageById(&kImagePackageGuid, 2560);
  EXPECT_TRUE(gauge->GetView()->ShowsImage());
  EXPECT_EQ(gauge->GetView()->GetImage(), probe->GetImage());
  probe->SetImageById(&kImagePackageGuid, 2561);
  EXPECT_TRUE(gauge->GetNeedle(0)->ShowsImage());
  EXPECT_EQ(gauge->GetNeedle(0)->GetImage(), probe->GetImage());
  EXPECT_FALSE(gauge->GetNeedle(1)->ShowsImage());
}

}  // namespace
