// The GUI's loops and clocks in virtual time: GUI timers, the timer manager's view and callback
// timers, events and requests, the one-pass flag, pointer-button reset and the wait between
// passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Clock.h"
#include "engine/merge/PackageNotifications.h"
#include "GuiHarness.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// Counts its calls and lets a test act inside the timer callback. The same object serves GUI
// timers and callback timers. The count goes up before the hook runs, so a hook that reads calls
// sees the current firing included.
struct CountingTimer : CGuiTimerObject {
  void OnGuiTimer() override {
    ++calls;
    if (then) then();
  }
  int calls = 0;
  std::function<void()> then;
};

class TimedWidget : public CWidget {
 public:
  // Creates the view before handing the widget out, so callers can pass GetView() to AddViewTimer
  // straight away. The parent may outlive or predecease the returned reference; the timer test
  // drops both.
  static RefPtr<TimedWidget> Make(CView *parent) {
    auto *w = new TimedWidget();
    w->CreateView(parent);
    return RefPtr<TimedWidget>::Adopt(w);
  }
  void OnTimer(UINTN parameter) override { parameters.push_back(parameter); }
  std::vector<UINTN> parameters;
};

class LoopsAndTimers : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    // Calibrating here keeps that millisecond of virtual time out of the intervals the tests
    // measure.
    TscTicksPerSecond();  // the session's first use of the clock calibrates it (1 ms)
  }
  UINT64 NowMs() { return platform().GetClock().NowMicros() / 1000; }
  // Advances in steps of 100 ms, running the GUI timers after each.
  void RunFor(UINT64 milliseconds) {
    // The step matches the timer manager's 100 ms tick. A length that is no multiple of 100 is
    // rounded up: 250 would run 300 ms.
    for (UINT64 t = 0; t < milliseconds; t += 100) {
      Advance(100);
      RunGuiTimers(Manager());
    }
  }
};

TEST_F(LoopsAndTimers, AGuiTimerCatchesUpMissedPeriodsAndKeepsItsPhase) {
  CountingTimer timer;
  const INT32 index = AddGuiTimer(Manager(), &timer, 100);
  ASSERT_GE(index, 0);
  // The phase is measured from the entry's own LastMs. After 350 ms with a period of 100, three
  // calls are due and LastMs moves by 300, not 350. The 50 ms left over count towards the next
  // period, so 49 ms more give 99 and no call, and one more gives the fourth.
  const UINT64 start = Manager()->Timers[index].LastMs;
  Advance(350);
  RunGuiTimers(Manager());
  EXPECT_EQ(timer.calls, 3);
  EXPECT_EQ(Manager()->Timers[index].LastMs, start + 300);
  Advance(49);
  RunGuiTimers(Manager());
  EXPECT_EQ(timer.calls, 3);
  Advance(1);
  RunGuiTimers(Manager());
  EXPECT_EQ(timer.calls, 4);

  // A timer that frees its entry while it is being caught up stops there.
  CountingTimer quitter;
  const INT32 other = AddGuiTimer(Manager(), &quitter, 10);
  // Clearing Object is what frees an entry. Ten periods of 10 ms are due below, but the first call
  // empties the entry, so the catch-up must look at Object again before each further call.
  quitter.then = [&] { Manager()->Timers[other].Object = nullptr; };
  Advance(100);
  RunGuiTimers(Manager());
  EXPECT_EQ(quitter.calls, 1);

  std::vector<CountingTimer> many(20);
  int taken = 0;
  for (CountingTimer &t : many) taken += AddGuiTimer(Manager(), &t, 100) >= 0;
  // The table's 20 entries, less those of timer and quitter, plus the one quitter gave back: 19 of
  // the 20 additions succeed.
  EXPECT_EQ(taken, 20 - 2 + 1);  // the freed entry is free again
}

TEST_F(LoopsAndTimers, ViewAndCallbackTimersCountHundredMillisecondTicks) {
  CTimerManager *timers = GetTimerManager();
  ASSERT_NE(timers, nullptr);
  // The timer manager is itself driven by a GUI timer, which is why RunFor reaches its view and
  // callback timers through RunGuiTimers.
  ASSERT_GE(timers->GuiTimerIndex, 0);
  RefPtr<CView> parent = CView::Make();
  RefPtr<TimedWidget> widget = TimedWidget::Make(parent.Get());
  // The period is 10 ticks and 7 is the parameter handed to OnTimer. View timer ids are plain
  // table indexes, while callback timer ids carry kCallbackTimerIdBit on top of the index.
  EXPECT_EQ(AddViewTimer(timers, widget->GetView(), 10, 7), 0u);
  CountingTimer every;
  EXPECT_EQ(AddCallbackTimer(timers, &every, 1), kCallbackTimerIdBit + 0);
  RunFor(1000);
  // 1000 ms are ten ticks: the period of 10 fires once, the period of 1 ten times.
  EXPECT_EQ(widget->parameters, std::vector<UINTN>{7});
  EXPECT_EQ(every.calls, 10);
  RunFor(1000);
  EXPECT_EQ(widget->parameters.size(), 2u);
  EXPECT_EQ(every.calls, 20);

  // A destroyed view's entry stays active and fires nothing.
  parent.Reset();
  widget.Reset();
  RunFor(1000);
  // Active alone does not tell that a timer still has a target; View has to be checked too.
  EXPECT_TRUE(timers->ViewTimers[0].Active);
  EXPECT_EQ(timers->ViewTimers[0].View, nullptr);

  // 64 callback entries: the 65th is refused; ids outside the tables release nothing.
  std::vector<CountingTimer> many(64);
  UINT32 last = 0;
  // Starts at 1 because the timer called every still holds entry 0. The 63 additions fill entries
  // 1 to 63, and many[0] is kept for the attempt that must fail.
  for (size_t i = 1; i < many.size(); ++i) last = AddCallbackTimer(timers, &many[i], 5);
  EXPECT_EQ(last, kCallbackTimerIdBit + 63);
  EXPECT_EQ(AddCallbackTimer(timers, &many[0], 5), kNoTimer);
  RemoveTimer(timers, kNoTimer);
  RemoveTimer(timers, kCallbackTimerIdBit + 64);
  RemoveTimer(timers, 64);
  // Still refused, which shows that none of the three removals above freed an entry. Removing a
  // valid id then does, and the next addition reuses that same index.
  EXPECT_EQ(AddCallbackTimer(timers, &many[0], 5), kNoTimer);
  RemoveTimer(timers, kCallbackTimerIdBit + 5);
  EXPECT_EQ(AddCallbackTimer(timers, &many[0], 5), kCallbackTimerIdBit + 5);
}

TEST_F(LoopsAndTimers, MillisecondsFromTheCounterNeverOverflow) {
  const UINT64 rate = TscTicksPerSecond();
  ASSERT_GT(rate, 0u);
  EXPECT_EQ(TscTicksPerSecond(), rate);  // calibrated once
  for (UINT64 v : std::vector<UINT64>{0, 1, rate / 3, rate - 1}) {
    // Exact results are asked for only below 2^33. The guard is needed because the values derive
    // from the calibrated rate, which differs between machines.
    if (v >= (1ull << 33)) continue;
    SCOPED_TRACE(v);
    EXPECT_EQ(MillisecondsFromTsc(v), v * 1000 / rate);
  }
  for (UINT64 v : std::vector<UINT64>{rate, rate * 7 + rate / 2, (1ull << 40) + 12345, ~0ull - rate, ~0ull}) {
    SCOPED_TRACE(v);
    // The reference needs 128 bits, since the largest counter values times 1000 do not fit in 64.
    // The result may fall one millisecond short of the exact quotient but must not exceed it.
    const unsigned __int128 exact = (unsigned __int128)v * 1000 / rate;
    const UINT64 got = MillisecondsFromTsc(v);
    EXPECT_LE((unsigned __int128)got, exact);
    EXPECT_GE((unsigned __int128)got + 1, exact);
  }
}

// Subscribers share one log by reference, so it shows the order between them. Copies made by the
// vector below write to the same log.
struct RecordingSubscriber : CGuiEventSubscriber {
  RecordingSubscriber(std::vector<std::string> &log, std::string name) : log(log), name(std::move(name)) {}
  void OnGuiEvent(UINT32 event, UINT32 parameter) override {
    log.push_back(name + " " + std::to_string(event) + "/" + std::to_string(parameter));
    if (then) then();
  }
  std::vector<std::string> &log;
  std::string name;
  std::function<void()> then;
};

TEST_F(LoopsAndTimers, EventsAreRaisedInTableOrderAndRequestsWaitForTheNextPass) {
  std::vector<std::string> log;
  RecordingSubscriber renderer(log, "render"), compositor(log, "composite"), ticker(log, "tick");
  EXPECT_EQ(SubscribeGuiEvent(Manager(), &compositor, kGuiEventComposite, 1), 0);
  EXPECT_EQ(SubscribeGuiEvent(Manager(), &renderer, kGuiEventRender, 0), 1);
  EXPECT_EQ(SubscribeGuiEvent(Manager(), &ticker, kGuiEventAnimation, 0), 2);
  std::vector<RecordingSubscriber> more(7, RecordingSubscriber(log, "more"));
  // Three entries and these seven fill the table of ten, so the next subscription gets -1. The
  // loop variable must be a reference, as the address is what gets registered.
  for (RecordingSubscriber &s : more) EXPECT_GE(SubscribeGuiEvent(Manager(), &s, 99, 0), 3);
  EXPECT_EQ(SubscribeGuiEvent(Manager(), &ticker, 99, 0), -1);

  // Compositing asks for another render and composite: both wait for the next pass.
  compositor.then = [&] {
    Manager()->RenderRequest = TRUE;
    Manager()->CompositeRequest = TRUE;
    // Clearing the hook stops the second composite from asking again, so the third pass stays
    // silent. It must remain the last statement, because the assignment destroys the function
    // being run.
    compositor.then = nullptr;
  };
  Manager()->CompositeRequest = TRUE;
  Manager()->AnimationRequest = TRUE;
  Pass();
  EXPECT_EQ(log, (std::vector<std::string>{"composite 2/1", "tick 3/0"}));
  log.clear();
  Pass();
  // The renderer subscribed after the compositor yet is called first: the order follows the
  // events, not the subscriptions.
  EXPECT_EQ(log, (std::vector<std::string>{"render 1/0", "composite 2/1"}));
  log.clear();
  Pass();
  EXPECT_TRUE(log.empty());
}

TEST_F(LoopsAndTimers, ModalLoopsEndOnTheirFlagOrAfterOnePass) {
  // The hook acts inside the modal loop: a package list goes away meanwhile, and after three
  // waits the dialog ends. Only the next main-loop pass serves the notification.
  AfterEachPass([&] {
    if (Waits() == 1) {
      QueuePackageNotification(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, (EFI_HII_HANDLE)0x1234,
                               EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
    }
    if (Waits() == 3) Manager()->ModalQuitFlag = TRUE;
  });
  RunModalLoop(Manager());
  EXPECT_EQ(Waits(), 3u);
  // The hook is removed so that it does not act during the pass below.
  AfterEachPass(nullptr);
  EXPECT_TRUE(gPackageNotifications.Pending);
  EXPECT_EQ(gPackageNotifications.Queue.size(), 1u);
  Pass();
  EXPECT_FALSE(gPackageNotifications.Pending);
  EXPECT_TRUE(gPackageNotifications.Queue.empty());

  gToolkit.OnePassFlag = 1;  // a progress box's owner keeps working between passes
  const UINTN waits = Waits();
  RunModalLoop(Manager());
  // The second call shows that the first did not use the flag up. It stays at 1 until its owner
  // clears it, and neither call waits.
  RunModalLoop(Manager());
  EXPECT_EQ(Waits(), waits);
  EXPECT_TRUE(Manager()->ModalQuitFlag);
  EXPECT_EQ(gToolkit.OnePassFlag, 1);
}

struct RecordingPointer : CPointerListener {
  RecordingPointer(CGuiManager *manager, std::vector<std::string> &log, std::string name)
      : manager(manager), log(log), name(std::move(name)) {}
  void OnPointerMoved(INT32, INT32, UINT32) override {}
  void OnPrimaryDown(INT32, INT32, UINT32) override {}
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags) override {
    // Reads the press position at the moment of the call, which exposes values the manager holds
    // only while it resets the buttons.
    log.push_back(name + " up at " + std::to_string(x) + "," + std::to_string(y) + " press " +
                  std::to_string(manager->PressX) + "," + std::to_string(manager->PressY));
  }
  void OnSecondaryDown(INT32, INT32, UINT32) override {}
  void OnSecondaryUp(INT32, INT32, UINT32) override {}
  void OnThirdButton(INT32, INT32, UINT32) override {}
  void ResetHover() override { log.push_back(name + " hover"); }
  CGuiManager *manager;
  std::vector<std::string> &log;
  std::string name;
};

TEST_F(LoopsAndTimers, ResettingThePointerButtonsDropsTheDragListeners) {
  std::vector<std::string> log;
  RecordingPointer dispatcher(Manager(), log, "dispatcher"), drag(Manager(), log, "drag");
  ASSERT_EQ(AddPointerListener(Manager(), &dispatcher), 0);
  ASSERT_EQ(AddPointerListener(Manager(), &drag), 1);
  Manager()->PressX = 3;
  Manager()->PressY = 4;
  ResetPointerButtons(Manager());
  // During the reset both listeners see a press at 100,100 with the release at 0,0, so the release
  // lies away from the press. The real position, 3,4, is back afterwards. The first listener keeps
  // its slot and the later one is dropped.
  EXPECT_EQ(log, (std::vector<std::string>{"dispatcher up at 0,0 press 100,100", "drag up at 0,0 press 100,100"}));
  EXPECT_EQ(Manager()->PointerListeners[0], &dispatcher);
  EXPECT_EQ(Manager()->PointerListeners[1], nullptr);
  EXPECT_EQ(Manager()->PressX, 3);
  EXPECT_EQ(Manager()->PressY, 4);
  log.clear();
  ResetHoverInListeners(Manager());
  EXPECT_EQ(log, std::vector<std::string>{"dispatcher hover"});
}

TEST_F(LoopsAndTimers, TheLoopWaitsForTheNextTimerAndAKeyEndsTheWait) {
  // Nothing due: one frame.
  UINT64 before = NowMs();
  WaitBetweenPasses(Manager());
  EXPECT_EQ(NowMs() - before, kFrameMs);
  // A key queued on the console ends the wait at once.
  Key(0, u'a');
  before = NowMs();
  WaitBetweenPasses(Manager());
  EXPECT_EQ(NowMs() - before, 0u);
}

TEST_F(LoopsAndTimers, ATenSecondCallbackTimerEndsTheMainLoopOnTime) {
  CountingTimer tenSeconds;
  tenSeconds.then = [&] { Manager()->QuitFlag = TRUE; };
  // 100 ticks of 100 ms make the ten seconds.
  ASSERT_NE(AddCallbackTimer(GetTimerManager(), &tenSeconds, 100), kNoTimer);
  const UINT64 start = NowMs();
  RunGuiMainLoop(Manager());
  EXPECT_EQ(tenSeconds.calls, 1);
  EXPECT_GE(NowMs() - start, 10000u);
  EXPECT_LE(NowMs() - start, 10016u);
  // The allowance of 110 leaves room for waits cut short by the hundred ticks that fall within the
  // ten seconds.
  EXPECT_LE(Waits(), 10000u / kFrameMs + 110);  // about one wait per frame, none spinning
}

}  // namespace

namespace {

TEST_F(LoopsAndTimers, TheMainLoopFiresEveryKindOfTimerOnSchedule) {
  CTimerManager *timers = GetTimerManager();
  RefPtr<CView> parent = CView::Make();
  RefPtr<TimedWidget> widget = TimedWidget::Make(parent.Get());
  AddViewTimer(timers, widget->GetView(), 5, 1);   // every 500 ms
  CountingTimer callback;
  AddCallbackTimer(timers, &callback, 2);           // every 200 ms
  CountingTimer quarter;
  quarter.then = [&] {
    if (quarter.calls == 8) Manager()->QuitFlag = TRUE;  // 2 s
  };
  AddGuiTimer(Manager(), &quarter, 250);
  const UINT64 start = NowMs();
  RunGuiMainLoop(Manager());
  // All three timers are due at exactly 2000 ms, and the firings of that moment count: 2000 / 500
  // gives 4 and 2000 / 200 gives 10. The exact end time also shows that a wait stops when a timer
  // is due instead of running out its frame.
  EXPECT_EQ(NowMs() - start, 2000u);
  EXPECT_EQ(quarter.calls, 8);
  EXPECT_EQ(widget->parameters.size(), 4u);
  EXPECT_EQ(callback.calls, 10);
}

}  // namespace
