// Keys, pointer and focus through the host keyboard and pointer, the same queues the window and
// the key script fill: clicks within the tolerance, hover and drag, the button state machine,
// one key per pass, the wheel as Up and Down, and the focus walked with arrows and Tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "InputScene.h"
#include "toolkit/input/InputPolling.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class InputDispatch : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    page_ = MakePage(1024, 768);
    // a and b side by side; a list holding one row below them.
    a_ = PlaceItem(page_->GetView(), "a", log_, 100, 100, 200, 100);
    b_ = PlaceItem(page_->GetView(), "b", log_, 300, 100, 200, 100);
    list_ = PlaceItem(page_->GetView(), "list", log_, 100, 300, 400, 300);
    row_ = PlaceItem(list_->GetView(), "row", log_, 10, 10, 380, 30);
    PassUntilIdle();
    log_.clear();
  }
  void TearDown() override {
    row_.Reset();
    list_.Reset();
    b_.Reset();
    a_.Reset();
    page_.Reset();
    GuiHarness::TearDown();
  }
  Log Take() { return std::exchange(log_, {}); }

  Log log_;
  RefPtr<NavigatingPage> page_;
  RefPtr<RecordingItem> a_, b_, list_, row_;
};

TEST_F(InputDispatch, AClickFocusesTheViewAndRunsItsClick) {
  FocusViewInListeners(Manager(), a_->GetView());
  Take();
  Click(350, 150);
  PassUntilIdle();
  EXPECT_EQ(Focused(), b_->GetView());
  EXPECT_EQ(Take(), (Log{"b enter 50,50", "b down 50,50", "a elsewhere 50,50", "b up 50,50", "a lost", "b gained",
                         "b click 50,50", "b enter 50,50"}));
}

TEST_F(InputDispatch, AReleaseWithinTwentyPixelsOnBothAxesIsAClick) {
  struct Case {
    INT32 dx, dy;
    bool moveBetween;
    bool click;
  };
  const Case cases[] = {
      {20, 20, false, true},   {-20, -20, false, true}, {21, 0, false, false},
      {0, 21, false, false},   {0, -21, false, false},  {0, 0, true, false},  // a move report cancels it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + (c.moveBetween ? " moved" : ""));
    Press(150, 140);
    Pass();
    if (c.moveBetween) {
      Move(151, 141);
      Pass();
      Move(150, 140);
      Pass();
    }
    Release(150 + c.dx, 140 + c.dy);
    Pass();
    Log log = Take();
    const std::string up = "a up " + std::to_string(50 + c.dx) + "," + std::to_string(40 + c.dy);
    EXPECT_NE(std::find(log.begin(), log.end(), up), log.end());
    const bool clicked = std::find_if(log.begin(), log.end(), [](const std::string &l) {
                           return l.rfind("a click", 0) == 0;
                         }) != log.end();
    EXPECT_EQ(clicked, c.click);
    Move(700, 700);  // away, so the next press starts over
    Pass();
    Take();
  }
}

TEST_F(InputDispatch, AReleaseOverAnotherViewGoesToTheCapturedView) {
  FocusViewInListeners(Manager(), b_->GetView());
  Press(290, 150);
  Pass();
  Take();
  Release(305, 150);  // over b, 15 px from the press
  Pass();
  EXPECT_EQ(Take(), (Log{"b elsewhere 5,50", "a up 205,50", "b lost", "a gained", "a click 205,50", "b enter 5,50"}));
  EXPECT_EQ(Focused(), a_->GetView());

  // Outside every view (the page does not cover the point): clicked elsewhere in screen pixels.
  page_->GetView()->SetWidth(800);
  FocusViewInListeners(Manager(), b_->GetView());
  Press(290, 150);
  Pass();
  Take();
  Release(900, 150);
  Pass();
  EXPECT_EQ(Take(), (Log{"b elsewhere 900,150", "a up 800,50", "b leave"}));
}

TEST_F(InputDispatch, HoverRepeatsEnterAndACapturedViewGetsTheDrag) {
  Move(150, 150);
  Pass();
  Move(160, 150);
  Pass();
  Move(350, 150);
  Pass();
  EXPECT_EQ(Take(), (Log{"a enter 50,50", "a enter 60,50", "a leave", "b enter 50,50"}));
  Press(350, 150);
  Pass();
  Move(150, 150);
  Pass();
  Release(150, 150);
  Pass();
  EXPECT_EQ(Take(), (Log{"b down 50,50", "b leave", "b drag -150,50", "b up -150,50", "a enter 50,50"}));
  // Outside every view: no hit view; nothing is hovered any more.
  Move(1000, 20);
  Pass();
  EXPECT_EQ(Take(), (Log{"a leave"}));
}

// Records what the button state machine sends every pointer listener.
struct MachineRecorder : CPointerListener {
  explicit MachineRecorder(Log &log) : log(log) {}
  void OnPointerMoved(INT32, INT32, UINT32) override { log.push_back("moved"); }
  void OnPrimaryDown(INT32, INT32, UINT32) override { log.push_back("primary down"); }
  void OnPrimaryUp(INT32, INT32, UINT32) override { log.push_back("primary up"); }
  void OnSecondaryDown(INT32, INT32, UINT32) override { log.push_back("secondary down"); }
  void OnSecondaryUp(INT32, INT32, UINT32) override { log.push_back("secondary up"); }
  void OnThirdButton(INT32, INT32, UINT32) override { log.push_back("third"); }
  void ResetHover() override {}
  Log &log;
};

TEST_F(InputDispatch, TheButtonStateMachineSendsEachChangeToEveryPointerListener) {
  Log machine;
  MachineRecorder recorder(machine);
  ASSERT_EQ(AddPointerListener(Manager(), &recorder), 1);
  using host::PointerButton;
  struct Step {
    std::function<void()> act;
    Log sent;
  };
  const Step steps[] = {
      {[&] { Press(700, 700); }, {"primary down"}},
      {[&] { Move(710, 700); }, {"moved"}},
      {[&] { Press(PointerButton::Secondary); }, {}},  // primary wins: nothing new
      {[&] { Release(PointerButton::Primary); }, {"secondary down", "primary up"}},
      {[&] { Move(720, 700); }, {"moved"}},
      {[&] { Release(PointerButton::Secondary); }, {"secondary up", "moved"}},
      {[&] { Press(PointerButton::Third); }, {"third"}},
      {[&] { Move(730, 700); }, {"third"}},
      {[&] { Release(PointerButton::Third); }, {"moved"}},
  };
  int i = 0;
  for (const Step &step : steps) {
    SCOPED_TRACE(i++);
    step.act();
    Pass();
    EXPECT_EQ(std::exchange(machine, {}), step.sent);
  }
  Pass();  // nothing new: nothing sent
  EXPECT_TRUE(machine.empty());
  Manager()->PointerListeners[1] = nullptr;
}

// A view that takes the secondary button itself (the base view's handlers are empty).
class SecondaryView : public CView {
 public:
  explicit SecondaryView(Log &log) : log_(log) {}
  void OnSecondaryDown(INT32 x, INT32 y, UINT32, CView *) override { Add("secondary down", x, y); }
  void OnSecondaryUp(INT32 x, INT32 y, UINT32, CView *) override { Add("secondary up", x, y); }
  void OnThirdButton(INT32 x, INT32 y, UINT32, CView *) override { Add("third", x, y); }

 private:
  void Add(const char *what, INT32 x, INT32 y) { log_.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y)); }
  Log &log_;
};

TEST_F(InputDispatch, SecondaryAndThirdButtonsGoToTheViewUnderThePointer) {
  auto *view = new SecondaryView(log_);
  page_->GetView()->AddChild(view);
  view->Release();  // the page owns it
  view->SetX(600);
  view->SetY(600);
  view->SetWidth(100);
  view->SetHeight(100);
  view->SetPointerTarget(TRUE);
  Press(610, 620, host::PointerButton::Secondary);
  Pass();
  EXPECT_EQ(GetPointerDispatcher()->GetCapturedView(), view);
  Release(615, 625, host::PointerButton::Secondary);
  Pass();
  EXPECT_EQ(GetPointerDispatcher()->GetCapturedView(), nullptr);
  Press(650, 650, host::PointerButton::Third);
  Pass();
  EXPECT_EQ(GetPointerDispatcher()->GetCapturedView(), nullptr);  // the third button captures nothing
  EXPECT_EQ(Take(), (Log{"secondary down 10,20", "secondary up 15,25", "third 50,50"}));
}

TEST_F(InputDispatch, OnlyTheFirstOfTwoKeysInOnePassArrives) {
  FocusViewInListeners(Manager(), b_->GetView());
  b_->takes = {3, 4};
  Take();
  Key(SCAN_DOWN);
  Key(SCAN_UP);
  Pass();
  Pass();
  EXPECT_EQ(Take(), (Log{"b key 4"}));
}

TEST_F(InputDispatch, ArrowsAndTabWalkTheFocusChain) {
  FocusViewInListeners(Manager(), a_->GetView());
  const UINT32 shift = EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED;
  struct Step {
    UINT16 scan;
    CHAR16 character;
    UINT32 shift;
    RecordingItem *focused;
  };
  const Step steps[] = {
      {SCAN_DOWN, 0, 0, b_.Get()},         {0, CHAR_TAB, 0, list_.Get()}, {0, CHAR_TAB, 0, row_.Get()},
      {0, CHAR_TAB, 0, row_.Get()},        // the chain's end
      {0, CHAR_TAB, shift, list_.Get()},   {SCAN_UP, 0, 0, b_.Get()},     {SCAN_UP, 0, 0, a_.Get()},
      {SCAN_UP, 0, 0, a_.Get()},
  };
  for (const Step &s : steps) {
    Key(s.scan, s.character, s.shift);
    Pass();
    EXPECT_EQ(Focused(), s.focused->GetView());
  }
}

TEST_F(InputDispatch, TheWheelGivesUpAndDownWhereverTheFocusSendsThem) {
  // The row has the focus and does not scroll: the keys bubble to its list.
  list_->takes = {3, 4};
  FocusViewInListeners(Manager(), row_->GetView());
  Key(0, u'c', EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED);  // no modifier carries over
  Pass();
  Take();
  Wheel(1);
  Wheel(-2);
  PassUntilIdle();
  EXPECT_EQ(Take(), (Log{"row key 3", "list key 3", "row key 4", "list key 4", "row key 4", "list key 4"}));
  EXPECT_EQ(Manager()->Key.KeyShiftState, 0u);
}

TEST_F(InputDispatch, ADestroyedViewIsForgottenByTheFocusAndThePointer) {
  FocusViewInListeners(Manager(), b_->GetView());
  Move(350, 150);
  Press();
  Pass();
  Pass();
  b_->GetView()->GetParent()->RemoveChild(b_->GetView());
  b_.Reset();
  EXPECT_EQ(Focused(), nullptr);
  EXPECT_EQ(GetPointerDispatcher()->GetCapturedView(), nullptr);
  EXPECT_EQ(GetPointerDispatcher()->GetHoveredView(), nullptr);
  Move(360, 150);
  Release();
  PassUntilIdle();
  Key(SCAN_DOWN);
  Pass();
  EXPECT_EQ(Focused(), nullptr);
}

}  // namespace
