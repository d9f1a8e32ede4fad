// Animations in virtual time through the main loop's animation event: progress from the
// clock, the end of a run, ping-pong, pause and resume, cues, a delay, and the registry's
// request kept alive only while something runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/anim/AnimationTrack.h"
#include "toolkit/loop/GuiClock.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// Logs the callbacks in the order they arrive: starts and finishes go to events, each delivered
// progress value to values. The id is ignored, so a test gives every track its own receiver.
struct Receiver : CAnimationReceiver {
  void OnAnimationStarted(INT32 id) override { events.push_back("started"); }
  void OnAnimationFinished(INT32 id) override { events.push_back("finished"); }
  void OnAnimationProgress(INT32 id, double value) override { values.push_back(value); }
  std::vector<std::string> events;
  std::vector<double> values;
};

class Animations : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    TscTicksPerSecond();
  }
  // Moves the clock and runs one pass (which ticks when a tick was asked for).
  void PassAt(UINT64 milliseconds) {
    // The argument is a step, not a point in time: 200, 199 and 1 add up to 400 ms. The clock
    // moves first so that the tick in this pass already sees the new time.
    Advance(milliseconds);
    Pass();
  }
};

TEST_F(Animations, ASlideFollowsTheClockAndEndsOnTheFirstTickAfterItsDuration) {
  Receiver receiver;
  AnimationTrack slide(&receiver, 7, EaseLinear);
  slide.Record().DurationMs = 400;
  StartAnimation(&slide.Record());
  EXPECT_EQ(receiver.events, std::vector<std::string>{"started"});
  EXPECT_GE(slide.Record().RegistryIndex, 0);
  PassAt(200);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.5);
  // 399 of 400 ms have gone by, so the run must still be on with no finish reported; the next
  // single millisecond reaches the duration exactly.
  PassAt(199);
  EXPECT_TRUE(slide.Record().Running);
  EXPECT_EQ(receiver.events.size(), 1u);
  PassAt(1);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 1.0);
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"started", "finished"}));
  EXPECT_FALSE(slide.Record().Running);
  // The tick that finds nothing running asks for no further tick.
  EXPECT_FALSE(Manager()->AnimationRequest);
  EXPECT_FALSE(GetAnimationRegistry()->Running);
  // Counted after the run ended, so the later pass shows that moving the clock delivers no more
  // values.
  const size_t ticks = receiver.values.size();
  PassAt(100);
  EXPECT_EQ(receiver.values.size(), ticks);
}

TEST_F(Animations, EasingsShapeWhatTheReceiverSees) {
  const struct {
    EasingFunction easing;
    // The eased value at t = 0.25: linear gives t, the quadratic 1 - 0.75 * 0.75 = 0.4375, the
    // cubic 0.25 * 0.25 * 0.25 = 0.015625.
    double atQuarter;
  } cases[] = {{EaseLinear, 0.25}, {EaseOutQuadratic, 0.4375}, {EaseInCubic, 0.015625}};
  for (const auto &c : cases) {
    Receiver receiver;
    AnimationTrack track(&receiver, 0, c.easing);
    track.Record().DurationMs = 400;
    StartAnimation(&track.Record());
    PassAt(100);
    ASSERT_FALSE(receiver.values.empty());
    EXPECT_DOUBLE_EQ(receiver.values.back(), c.atQuarter);
    // The record keeps the plain share of time, 100 / 400, whatever the easing; only the value
    // handed to the receiver is shaped.
    EXPECT_DOUBLE_EQ(track.Record().Progress, 0.25);
  }
}

TEST_F(Animations, APingPongRunEndsItsReverseAtZeroAndStartsOver) {
  Receiver receiver;
  AnimationTrack track(&receiver, 0);
  track.Record().DurationMs = 100;
  track.Record().PingPong = TRUE;
  StartAnimation(&track.Record());
  PassAt(50);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.5);
  PassAt(50);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 1.0);
  EXPECT_TRUE(track.Record().Reverse);
  // The reverse leg counts down from 1.0, so 25 of its 100 ms give 1 - 0.25 = 0.75.
  PassAt(25);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.75);
  PassAt(75);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.0);
  EXPECT_FALSE(track.Record().Reverse);
  EXPECT_TRUE(track.Record().Running);
  PassAt(50);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.5);
  // Each leg that ends reports a finish, forward and reverse alike, but turning round reports no
  // new start. The third leg is only half done here.
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"started", "finished", "finished"}));
}

TEST_F(Animations, ARepeatingRunStartsOverForwardEachTime) {
  Receiver receiver;
  AnimationTrack track(&receiver, 0);
  track.Record().DurationMs = 100;
  track.Record().Repeat = TRUE;
  StartAnimation(&track.Record());
  PassAt(100);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 1.0);
  // Time counts from the restart: 30 of 100 ms give 0.3, and 70 more end the second round.
  PassAt(30);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.3);
  PassAt(70);
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"started", "finished", "finished"}));
  EXPECT_TRUE(track.Record().Running);
  EXPECT_FALSE(track.Record().Reverse);
}

TEST_F(Animations, APausedRecordResumesWhereItStopped) {
  Receiver receiver;
  AnimationTrack track(&receiver, 0);
  track.Record().DurationMs = 400;
  StartAnimation(&track.Record());
  PassAt(100);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.25);
  StopAnimation(&track.Record());  // the owner pauses it
  Pass();  // the tick that finds it stopped
  PassAt(1000);
  // The one value is from before the stop; neither the pass right after it nor the one 1000 ms
  // later adds another.
  EXPECT_EQ(receiver.values.size(), 1u);
  ResumeAnimation(&track.Record());
  // The clock has not moved since the resume, so 0.25 again proves that the 1000 ms spent paused
  // are left out. From there 200 ms more make 300 / 400 = 0.75.
  Pass();
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.25);
  PassAt(200);
  EXPECT_DOUBLE_EQ(receiver.values.back(), 0.75);
  PassAt(100);
  EXPECT_EQ(receiver.events.back(), "finished");
}

struct CueListener : CAnimationListener {
  void OnCue(AnimationRecord *record, UINTN index) override { cues.push_back(index); }
  void OnProgress(AnimationRecord *record, double progress) override { values.push_back(progress); }
  std::vector<UINTN> cues;
  std::vector<double> values;
};

TEST_F(Animations, CuesFireWhenReachedAndADelayHoldsTheStart) {
  CueListener listener;
  AnimationRecord record;
  record.Listener = &listener;
  record.DurationMs = 200;
  record.DelayMs = 100;
  record.Reverse = TRUE;
  // Cue times count from the start with the delay included, and the listener gets the slot's
  // index, not its time. Slot 2 at 0 ms therefore fires inside the delay, and slot 0 at 150 ms
  // fires 50 ms into the run.
  record.Cues[0] = 150;
  record.Cues[2] = 0;
  StartAnimation(&record);
  PassAt(50);
  EXPECT_EQ(listener.cues, std::vector<UINTN>{2});
  EXPECT_DOUBLE_EQ(listener.values.back(), 1.0);  // reverse, still in the delay
  PassAt(100);
  EXPECT_EQ(listener.cues, (std::vector<UINTN>{2, 0}));
  // 150 ms less the 100 ms delay leaves 50 of 200, which in reverse is 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(listener.values.back(), 0.75);
  // The total of 350 ms is past the end at 300, yet the value stops at 0.0 and no cue fires twice.
  PassAt(200);
  EXPECT_DOUBLE_EQ(listener.values.back(), 0.0);
  EXPECT_EQ(listener.cues.size(), 2u);
  UnregisterAnimation(&record);
}

TEST_F(Animations, AFullRegistryLeavesARecordUnregistered) {
  // One record more than there are slots, so the last one started finds none free and keeps index
  // -1.
  std::vector<AnimationRecord> records(kAnimationSlotCount + 1);
  for (AnimationRecord &r : records) {
    r.DurationMs = 1000;
    StartAnimation(&r);
  }
  EXPECT_EQ(records[kAnimationSlotCount - 1].RegistryIndex, (INT32)kAnimationSlotCount - 1);
  EXPECT_EQ(records.back().RegistryIndex, -1);
  // A slot given back is taken again; a restarted record keeps its slot.
  UnregisterAnimation(&records[3]);
  StartAnimation(&records.back());
  EXPECT_EQ(records.back().RegistryIndex, 3);
  StartAnimation(&records.back());
  EXPECT_EQ(records.back().RegistryIndex, 3);
  // The records are freed with the vector, so they leave the registry first.
  for (AnimationRecord &r : records) UnregisterAnimation(&r);
}

}  // namespace
