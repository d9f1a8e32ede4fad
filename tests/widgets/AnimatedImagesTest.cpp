// The animated image in virtual time (frame periods by mode, both sequences, the still image,
// stopping, a sequence switch) and the transition image's views along both modes.
#include <gtest/gtest.h>

#include "WidgetWorld.h"
#include "toolkit/loop/GuiClock.h"
#include "widgets/AnimatedImage.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class MovingImages : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    TscTicksPerSecond();
  }
  // T has to be the class that kind builds, as the cast is unchecked. The 200 by 100 size goes in
  // front of the caller's rows.
  template <class T>
  T *MakeKind(UINT32 kind, std::vector<StyleRow> rows = {}) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, ContentView());
    EXPECT_TRUE(made);
    auto *item = static_cast<T *>(made.Get());
    rows.insert(rows.begin(), {P(303, 200), P(304, 100)});
    item->ApplyProperties(Props(rows));
    item->SetState(kItemNormal);
    return item;
  }
  // The argument is a step from the current virtual time, not an absolute time; one pass runs
  // after the whole step.
  void PassAt(UINT64 milliseconds) {
    Advance(milliseconds);
    Pass();
  }
  // The image ids shown, one per frame change, for the given number of changes.
  std::vector<UINT16> Frames(CAnimatedImage *image, size_t changes) {
    // The starting image counts as the first entry, so six changes give seven ids.
    std::vector<UINT16> shown = {image->CurrentImageId()};
    // The 20000 ms limit keeps a stuck animation from looping forever; the list then comes back
    // short and the caller's comparison fails.
    for (int ms = 0; shown.size() <= changes && ms < 20000; ++ms) {
      PassAt(1);
      if (image->CurrentImageId() != shown.back()) shown.push_back(image->CurrentImageId());
    }
    return shown;
  }
};

TEST_F(MovingImages, TheFramePeriodFollowsTheMode) {
  struct Case {
    UINT8 mode;
    UINT32 period;
  };
  for (const Case &c : {Case{0, 33}, Case{3, 33}, Case{4, 500}, Case{5, 62}, Case{9, kDefaultFramePeriodMs}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << (int)c.mode);
    auto *image = MakeKind<CAnimatedImage>(1019);
    image->SetAnimationMode(c.mode);
    image->RunAnimation(TRUE);
    // Two changes of the frame lie one period apart.
    std::vector<UINT64> at;
    // Timing runs from the first change to the second, so the delay between RunAnimation and the
    // first change does not matter. Steps of 1 ms make the difference exact, and even the 500 ms
    // period fits twice into the 2000 ms limit.
    UINT32 frame = image->GetFrameIndex();
    for (int ms = 0; at.size() < 2 && ms < 2000; ++ms) {
      PassAt(1);
      if (image->GetFrameIndex() != frame) {
        frame = image->GetFrameIndex();
        at.push_back(GuiNowMilliseconds());
      }
    }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[1] - at[0], c.period);
    image->RunAnimation(FALSE);
  }
}

TEST_F(MovingImages, BothSequencesCycleDownTheirIds) {
  auto *image = MakeKind<CAnimatedImage>(1019);
  image->SetAnimationMode(0);
  image->RunAnimation(TRUE);
  // The id is 1844 minus the frame index: frame 5 shows 1839, then the index wraps to 0 and 1844
  // returns.
  EXPECT_EQ(Frames(image, 6), (std::vector<UINT16>{1844, 1843, 1842, 1841, 1840, 1839, 1844}));
  image->SetAnimationMode(1);
  image->RunAnimation(FALSE);
  // A second widget lets the ten-frame sequence start at its own frame 0.
  auto *ten = MakeKind<CAnimatedImage>(1019);
  ten->SetAnimationMode(1);
  ten->RunAnimation(TRUE);
  EXPECT_EQ(Frames(ten, 10), (std::vector<UINT16>{1854, 1853, 1852, 1851, 1850, 1849, 1848, 1847, 1846, 1845, 1854}));
}

TEST_F(MovingImages, StillImageStoppingAndTheSequenceSwitch) {
  auto *image = MakeKind<CAnimatedImage>(1019);
  image->SetAnimationMode(1);
  image->RunAnimation(TRUE);
  Frames(image, 8);
  // Frame 8 exists only in the ten-frame sequence. Switching to six frames has to wrap it: 8 mod 6
  // is 2, and 1844 - 2 is 1842, while an unwrapped index would give 1844 - 8 = 1836.
  ASSERT_EQ(image->GetFrameIndex(), 8u);
  // The six-frame sequence from frame 8: inside it, never image 1836.
  image->SetAnimationMode(0);
  EXPECT_EQ(image->GetFrameIndex(), 2u);
  EXPECT_EQ(image->CurrentImageId(), 1842);
  // A still image is shown whatever the frame.
  image->StillImageId = 1837;
  PassAt(100);
  EXPECT_EQ(image->CurrentImageId(), 1837);
  image->StillImageId = 0;
  // Stopped, the frame stays.
  image->RunAnimation(FALSE);
  const UINT32 kept = image->GetFrameIndex();
  // Each step is far longer than mode 0's 33 ms period, so a running animation would have moved
  // on.
  PassAt(500);
  PassAt(500);
  EXPECT_EQ(image->GetFrameIndex(), kept);
  EXPECT_FALSE(image->IsRunning());
}

TEST_F(MovingImages, TheTransitionAlongBothModes) {
  // One step is one pass: the clock advances first, then the values are compared. alphaA, x and
  // width belong to the incoming view, alphaB to the outgoing one.
  struct Step {
    UINT64 advance;  // ms since the last step
    UINT8 alphaA, alphaB;
    INT32 x, width;
  };
  struct Case {
    UINT32 mode;
    std::vector<Step> steps;
  };
  // Both modes take 400 ms over a 200 px wide widget. Halfway, mode 0 has slid A from 200 to 100
  // and faded B from 255 to 128; mode 1 keeps A at x 0, has widened it to 100, and holds B at
  // alpha 0 throughout.
  const Case cases[] = {
      {0, {{0, 255, 255, 200, 200}, {200, 255, 128, 100, 200}, {200, 255, 0, 0, 200}}},
      {1, {{0, 255, 0, 0, 0}, {200, 255, 0, 0, 100}, {200, 255, 0, 0, 200}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    auto *image = MakeKind<CTransitionImage>(1020, {P(372, 2560)});
    image->Mode = c.mode;
    CView *a = image->GetIncomingView();
    CView *b = image->GetOutgoingView();
    ASSERT_EQ(a->GetWidth(), 200);
    image->SetTransitionImage(2561);
    image->StartTransition();
    EXPECT_TRUE(b->ShowsImage());
    for (const Step &s : c.steps) {
      PassAt(s.advance);
      EXPECT_EQ(a->GetAlpha(), s.alphaA);
      EXPECT_EQ(b->GetAlpha(), s.alphaB);
      EXPECT_EQ(a->GetX(), s.x);
      EXPECT_EQ(a->GetWidth(), s.width);
    }
    // At the end only A still shows a picture, so B cannot cover it.
    EXPECT_FALSE(image->IsRunning());
    EXPECT_FALSE(b->ShowsImage());
    EXPECT_TRUE(a->ShowsImage());
  }
}

TEST_F(MovingImages, ARestartPutsViewAAtItsFinalPlaceFirst) {
  auto *image = MakeKind<CTransitionImage>(1020, {P(372, 2560)});
  CView *a = image->GetIncomingView();
  image->StartTransition();
  PassAt(200);
  ASSERT_EQ(a->GetX(), 100);
  // The restart comes halfway, with A at 100. A has to return to 0 before the first pass takes its
  // start position: 0 + 200 gives 200, whereas starting from 100 would give 300.
  image->StartTransition();
  EXPECT_EQ(a->GetX(), 0);
  PassAt(0);
  EXPECT_EQ(a->GetX(), 200);  // from its final place plus its width
  PassAt(400);
  EXPECT_EQ(a->GetX(), 0);
}

TEST_F(MovingImages, AClickOnTheTransitionSendsEvent9) {
  auto *image = MakeKind<CTransitionImage>(1020);
  image->SetEngineHandle(&descriptor_);
  image->SetCallback(RecordEvent);
  events().clear();
  CView *view = image->GetView();
  view->OnClick(5, 5, 0, view);
  // The second click reaches a disabled widget, so the list must still hold just the first click's
  // event.
  image->SetState(kItemDisabled);
  view->OnClick(5, 5, 0, view);
  EXPECT_EQ(EventCodes(), std::vector<UINT32>{kEventActivate});
}

}  // namespace
