/*
 * Checks events, timers and task priority levels against a virtual clock, so waits of seconds cost
 * no real time. Tests create events whose notify functions count their calls in a context
 * structure, then signal them, advance the clock or wait, and compare counts and times. Raising
 * and restoring the TPL decides when a queued notify may run. Waits either move the clock to the
 * next timer or return an error when nothing could end them.
 */
#include "PlatformFixture.h"
#include "TestGuids.h"

#include <uefi/EventGroup.h>

namespace vexo::test {
namespace {

class EventManagerTest : public PlatformFixture {};

// Context for Count. With bs left null the notify only counts; with it set, the notify also
// records the level it runs at.
struct Counter {
  int calls = 0;
  EFI_TPL tplSeen = 0;
  EFI_BOOT_SERVICES *bs = nullptr;
};

VOID EFIAPI Count(EFI_EVENT, VOID *context) {
  auto *counter = static_cast<Counter *>(context);
  ++counter->calls;
  if (counter->bs != nullptr) {
    // Raising to the current level and restoring reads the TPL the notify runs at.
    counter->tplSeen = counter->bs->RaiseTPL(TPL_HIGH_LEVEL);
    counter->bs->RestoreTPL(counter->tplSeen);
  }
}

TEST_F(EventManagerTest, PeriodicTimerFiresTenTimesInAVirtualSecond) {
  Counter counter;
  EFI_EVENT timer = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Count, &counter, &timer), EFI_SUCCESS);
  ASSERT_EQ(bs()->SetTimer(timer, TimerPeriodic, 100 * 10000), EFI_SUCCESS);  // 100 ms in 100 ns units
  // One advance passes ten due times, at 100, 200 and so on up to 1000 ms. Each must give its own
  // call, with no merging into one late notification.
  platform().GetClock().Advance(1'000'000);
  EXPECT_EQ(counter.calls, 10);
  ASSERT_EQ(bs()->SetTimer(timer, TimerCancel, 0), EFI_SUCCESS);
  // After the cancel a further second passes without a call, and the stall moves the same clock as
  // Advance, which makes 2,000,000 microseconds in total.
  ASSERT_EQ(bs()->Stall(1'000'000), EFI_SUCCESS);
  EXPECT_EQ(counter.calls, 10);
  EXPECT_EQ(platform().GetClock().NowMicros(), 2'000'000u);
  ASSERT_EQ(bs()->CloseEvent(timer), EFI_SUCCESS);
}

TEST_F(EventManagerTest, NotifyQueuedAtCallbackRunsOnlyWhenTheTplDrops) {
  Counter counter;
  counter.bs = bs();
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Count, &counter, &event), EFI_SUCCESS);
  // A notify runs only when the current level is below its own, so raising to TPL_CALLBACK holds
  // back this event until RestoreTPL.
  EFI_TPL old = bs()->RaiseTPL(TPL_CALLBACK);
  ASSERT_EQ(bs()->SignalEvent(event), EFI_SUCCESS);
  ASSERT_EQ(bs()->SignalEvent(event), EFI_SUCCESS);  // still pending: queued once
  // Letting time pass is not enough to run the queued notify while the level is still raised.
  ASSERT_EQ(bs()->Stall(10), EFI_SUCCESS);
  EXPECT_EQ(counter.calls, 0);
  // The queue is emptied inside RestoreTPL, so the count is already 1 on the next line although
  // the event was signalled twice.
  bs()->RestoreTPL(old);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.tplSeen, TPL_CALLBACK);
  // At TPL_APPLICATION a signal runs the notify before SignalEvent returns.
  ASSERT_EQ(bs()->SignalEvent(event), EFI_SUCCESS);
  EXPECT_EQ(counter.calls, 2);
}

TEST_F(EventManagerTest, WaitJumpsToTheTimerAndRefusesImpossibleWaits) {
  EFI_EVENT timer = nullptr, never = nullptr, notify = nullptr;
  Counter counter;
  ASSERT_EQ(bs()->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer), EFI_SUCCESS);
  ASSERT_EQ(bs()->CreateEvent(0, 0, nullptr, nullptr, &never), EFI_SUCCESS);
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Count, &counter, &notify), EFI_SUCCESS);
  ASSERT_EQ(bs()->SetTimer(timer, TimerRelative, 10'000'000 * 10ull), EFI_SUCCESS);  // 10 s

  EFI_EVENT list[] = {never, timer};
  // 99 is not a valid position in the list, so the later comparison with 1 shows that the wait
  // stored the index of the timer.
  UINTN index = 99;
  ASSERT_EQ(bs()->WaitForEvent(2, list, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 1u);
  // The wait moves the clock straight to the due time and no further, so the time is exactly ten
  // seconds.
  EXPECT_EQ(platform().GetClock().NowMicros(), 10'000'000u);

  // A count of 1 leaves only the first event in the wait. No timer is attached to it, so the wait
  // returns an error and reports a status message instead of blocking for good.
  EXPECT_EQ(bs()->WaitForEvent(1, list, &index), EFI_NOT_READY);  // nothing can wake it
  EXPECT_TRUE(platform().StatusCodes().Contains("nothing can signal"));
  EXPECT_EQ(bs()->WaitForEvent(0, list, &index), EFI_INVALID_PARAMETER);
  // An event with EVT_NOTIFY_SIGNAL hands its signal to the notify function, so it can be neither
  // waited on nor checked.
  EXPECT_EQ(bs()->WaitForEvent(1, &notify, &index), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->CheckEvent(notify), EFI_INVALID_PARAMETER);

  // A poll that finds nothing moves time a little so polling loops progress.
  UINT64 before = platform().GetClock().NowNanos();
  EXPECT_EQ(bs()->CheckEvent(never), EFI_NOT_READY);
  EXPECT_GT(platform().GetClock().NowNanos(), before);
  ASSERT_EQ(bs()->SignalEvent(never), EFI_SUCCESS);
  EXPECT_EQ(bs()->CheckEvent(never), EFI_SUCCESS);
  EXPECT_EQ(bs()->CheckEvent(never), EFI_NOT_READY);  // the check consumed the signal
}

TEST_F(EventManagerTest, WaitAboveApplicationIsToleratedWithOneWarning) {
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEvent(0, 0, nullptr, nullptr, &event), EFI_SUCCESS);
  // UEFI allows WaitForEvent only at TPL_APPLICATION. TPL_CALLBACK has the value 8, which is the
  // number looked for in the message below.
  EFI_TPL old = bs()->RaiseTPL(TPL_CALLBACK);
  UINTN index = 0;
  for (int i = 0; i < 2; ++i) {
    // Signalling beforehand lets the wait finish at once. The loop runs twice to show that the
    // second call adds no second warning.
    ASSERT_EQ(bs()->SignalEvent(event), EFI_SUCCESS);
    EXPECT_EQ(bs()->WaitForEvent(1, &event, &index), EFI_SUCCESS);
  }
  bs()->RestoreTPL(old);
  EXPECT_EQ(platform().StatusCodes().Count("WaitForEvent called at TPL 8"), 1u);
}

struct WaitNotify {
  int calls = 0;
  EFI_BOOT_SERVICES *bs = nullptr;
};

// Signals its event on the third poll, like a key arriving.
VOID EFIAPI SignalOnThirdPoll(EFI_EVENT event, VOID *context) {
  auto *state = static_cast<WaitNotify *>(context);
  // The comparison is for equality after the increment, so polls one and two do nothing, the third
  // signals, and later ones would not signal again.
  if (++state->calls == 3) {
    state->bs->SignalEvent(event);
  }
}

TEST_F(EventManagerTest, WaitNotifyRunsWhileUnsignalled) {
  WaitNotify state{0, bs()};
  EFI_EVENT key = nullptr, tick = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, SignalOnThirdPoll, &state, &key), EFI_SUCCESS);
  ASSERT_EQ(bs()->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &tick), EFI_SUCCESS);
  ASSERT_EQ(bs()->SetTimer(tick, TimerPeriodic, 0), EFI_SUCCESS);  // every tick
  // Checking an unsignalled event runs its wait notify, which makes this the first of the three
  // polls.
  EXPECT_EQ(bs()->CheckEvent(key), EFI_NOT_READY);
  EXPECT_EQ(state.calls, 1);
  // Each tick wakes the wait, so the wait notify keeps polling until it signals.
  EFI_EVENT both[] = {key, tick};
  UINTN index = 99;
  // While only the tick is signalled the wait returns 1 and the loop goes on; the third poll
  // signals the key and index becomes 0. The limit of ten rounds keeps a failure from looping
  // forever.
  for (int i = 0; i < 10 && index != 0; ++i) {
    ASSERT_EQ(bs()->WaitForEvent(2, both, &index), EFI_SUCCESS);
  }
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(state.calls, 3);
}

TEST_F(EventManagerTest, SignallingOneGroupMemberSignalsAll) {
  Counter a, b, outside;
  EFI_EVENT ea = nullptr, eb = nullptr, eo = nullptr, exitBs = nullptr;
  // CreateEventEx gets this GUID for both members, though their notify levels differ. The third
  // event has no group and must stay untouched.
  EFI_GUID group = kVendor;
  ASSERT_EQ(bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Count, &a, &group, &ea), EFI_SUCCESS);
  ASSERT_EQ(bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Count, &b, &group, &eb), EFI_SUCCESS);
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Count, &outside, &eo), EFI_SUCCESS);
  ASSERT_EQ(bs()->SignalEvent(ea), EFI_SUCCESS);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(outside.calls, 0);

  // The exit-boot-services type joins that group; with an explicit group it is invalid.
  Counter exitCounter;
  ASSERT_EQ(bs()->CreateEvent(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, Count, &exitCounter, &exitBs), EFI_SUCCESS);
  EFI_EVENT invalid = nullptr;
  EXPECT_EQ(bs()->CreateEventEx(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, Count, &exitCounter, &group, &invalid),
            EFI_INVALID_PARAMETER);
  // This comes last because boot services are not to be used once it succeeds. The call itself
  // signals the group, so the notify has run by the time it returns.
  ASSERT_EQ(bs()->ExitBootServices(nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ(exitCounter.calls, 1);
}

TEST_F(EventManagerTest, CreateEventRejectsBadTypes) {
  Counter c;
  EFI_EVENT e = nullptr;
  // Each row breaks one rule: both notify kinds at once, a missing function, a notify level of
  // TPL_APPLICATION, one above or equal to TPL_HIGH_LEVEL, a level between the defined ones, and
  // an undefined type bit.
  struct Case {
    UINT32 type;
    EFI_TPL tpl;
    EFI_EVENT_NOTIFY fn;
  } cases[] = {
      {EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT, TPL_CALLBACK, Count},
      {EVT_NOTIFY_SIGNAL, TPL_CALLBACK, nullptr},
      {EVT_NOTIFY_SIGNAL, TPL_APPLICATION, Count},
      {EVT_NOTIFY_WAIT, TPL_HIGH_LEVEL + 1, Count},
      {EVT_NOTIFY_WAIT, TPL_HIGH_LEVEL, Count},
      {EVT_NOTIFY_SIGNAL, TPL_CALLBACK + 1, Count},  // between the levels
      {0x00000001, TPL_CALLBACK, Count},
  };
  for (const auto &bad : cases) {
    EXPECT_EQ(bs()->CreateEvent(bad.type, bad.tpl, bad.fn, &c, &e), EFI_INVALID_PARAMETER) << bad.type;
  }
  // A null output pointer is refused even though the type itself is valid, as the next call with
  // the same arguments shows.
  EXPECT_EQ(bs()->CreateEvent(0, 0, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  ASSERT_EQ(bs()->CreateEvent(0, 0, nullptr, nullptr, &e), EFI_SUCCESS);
  EXPECT_EQ(bs()->SetTimer(e, TimerRelative, 1), EFI_INVALID_PARAMETER);  // not a timer event
  ASSERT_EQ(bs()->CloseEvent(e), EFI_SUCCESS);
  // Closing removes the event, so the old handle is recognised as no longer valid and the second
  // close returns an error.
  EXPECT_EQ(bs()->CloseEvent(e), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vexo::test
