// The fan tuning page on the demo board's graphical session: F6 opens it from the frame, a
// mode button applies its mode at once, Manual takes its points from the live record, a point
// released where it was changes nothing and Undo returns to the snapshot.
#include <gtest/gtest.h>

#include <uefi/HardwareMonitor.h>

#include "board/data/BoardVariables.h"
#include "pages/DialogSession.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanTuningLayout.h"
#include "pages/fans/FanTuningPage.h"
#include "widgets/FanCurveEditor.h"

using namespace vexo;
using namespace vexo::test;
using vexo::toolkit::gToolkit;

namespace {

class FanPage : public DialogSession {
 protected:
  static toolkit::CView *NodeView(UINT32 style) {
    toolkit::LayoutNode *node = pages::gFanTuning.Root != nullptr ? toolkit::FindNodeById(pages::gFanTuning.Root, style) : nullptr;
    return node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr;
  }
  static toolkit::CSetupItem *NodeItem(UINT32 style) {
    toolkit::CView *view = NodeView(style);
    return view != nullptr && view->GetDelegate() != nullptr ? view->GetDelegate()->AsSetupItem() : nullptr;
  }
  void ClickNode(UINT32 style) {
    toolkit::CView *view = NodeView(style);
    ASSERT_NE(view, nullptr) << style;
    Click(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
  }
  static UINT8 TavoFan(UINT32 offset) {
    UINT8 value = 0xEE;
    EXPECT_EQ(ReadCachedValue(board::kTavoFanIndex, offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  // F6 on the frame, where setup starts.
  Steps OpenWithF6() {
    return Join({{[this] {
                   PassUntilIdle();
                   Key(SCAN_F6);
                 }},
                 Idle(3)});
  }
  // A click on the CHA1 FAN button.
  Steps SelectChassisFan1() {
    return Join({{[this] {
                   toolkit::CView *cha1 = pages::gFanTuning.Added[1]->Widget->GetView();
                   Click(cha1->GetAbsoluteX() + 20, cha1->GetAbsoluteY() + 10);
                 }},
                 Idle(3)});
  }
  static BOOLEAN Disabled(UINT32 style) {
    toolkit::CSetupItem *item = NodeItem(style);
    return item != nullptr && item->GetState() == toolkit::kItemDisabled;
  }
};

TEST_F(FanPage, F6OpensThePageAndSilentAppliesAtOnce) {
  bool opened = false, silent = false, undoDisabled = false;
  const Steps steps = Join({
      OpenWithF6(),
      {[&] {
        opened = gToolkit.Pages.ShownRoot == pages::gFanTuning.Root && pages::gFanTuning.Root != nullptr &&
                 Shows("Tavo-Fan Control") && Shows("CPU FAN");
        ClickNode(pages::FanModeButtonIds[1]);
      }},
      Idle(3),
      {[&] {
        silent = TavoFan(1) == 1 && pages::LiveFanRecord(14)->Mode == 1;
        undoDisabled = Disabled(pages::kFanUndoStyle) && Disabled(pages::kFanApplyStyle);
        if (const char *folder = std::getenv("VEXO_SCREENSHOTS")) WriteScreenPng(std::string(folder) + "/fan-page.png");
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EnterSetup(steps);
  AfterEachPass({});
  EXPECT_TRUE(opened) << Dump();
  EXPECT_TRUE(silent);
  EXPECT_TRUE(undoDisabled);
}

TEST_F(FanPage, F6ElsewhereDoesNothing) {
  bool stayed = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F10);  // the save confirmation covers the frame
      }},
      Idle(3),
      {[&] { Key(SCAN_F6); }},
      Idle(3),
      {[&] {
        stayed = pages::gFanTuning.Root == nullptr && gToolkit.Pages.ShownRoot == pages::SaveChangesRoot();
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EnterSetup(steps);
  AfterEachPass({});
  EXPECT_TRUE(stayed) << Dump();
}

// On a chassis fan: "Fan off" is offered but usable only in Manual, Manual takes its points from
// the live record, a point released where it was changes nothing, a moved one enables Undo,
// which returns it; the CPU fan has no "Fan off" at all.
TEST_F(FanPage, ManualOnAChassisFanDragsUndoesAndOffersFanOff) {
  bool cpuHidesFanOff = false, offDisabled = false, offUsable = false, pointsFromLive = false;
  bool unchangedDisabled = false, movedEnabled = false, undone = false;
  INT32 startY = 0;
  toolkit::CView *point = nullptr;
  // A press on the point, moves 10 ms apart a pass each, and the release.
  INT32 px = 0, py = 0;
  const auto drag = [&](INT32 dy) {
    Steps steps = {[&] {
      px = point->GetAbsoluteX() + 10;
      py = point->GetAbsoluteY() + 10;
      Press(px, py);
    }};
    for (int i = 1; i <= 3; ++i) {
      steps.push_back([&, i, dy] {
        Advance(10);
        Move(px, py + dy * i / 3);
      });
    }
    steps.push_back([&, dy] { Release(px, py + dy); });
    return steps;
  };
  const Steps steps = Join({
      OpenWithF6(),
      {[&] {
        toolkit::CView *off = NodeView(pages::kFanOffButtonStyle);
        cpuHidesFanOff = off != nullptr && !off->IsVisible();
      }},
      SelectChassisFan1(),
      {[&] {
        offDisabled = pages::CurrentFanEditor() != nullptr && pages::CurrentFanEditor()->FanId == 15 &&
                      NodeView(pages::kFanOffButtonStyle)->IsVisible() && Disabled(pages::kFanOffButtonStyle);
        ClickNode(pages::FanModeButtonIds[3]);
      }},
      Idle(3),
      {[&] {
        widgets::CFanCurveEditor *editor = pages::CurrentFanEditor();
        offUsable = !Disabled(pages::kFanOffButtonStyle) && editor->GetMode() == 3;
        const FAN_CURVE &manual = pages::LiveFanRecord(15)->Curves[4];
        point = editor->PointLayout()->Point(2);
        startY = point->GetY();
        pointsFromLive = point->GetX() == (INT32)(495.0f * (float)manual.X[2] / 100.0f + 0.5f);
      }},
      drag(0),
      Idle(3),
      {[&] { unchangedDisabled = Disabled(pages::kFanUndoStyle) && Disabled(pages::kFanApplyStyle); }},
      drag(-40),
      Idle(3),
      {[&] {
        movedEnabled = point->GetY() < startY && !Disabled(pages::kFanUndoStyle) && !Disabled(pages::kFanApplyStyle);
        ClickNode(pages::kFanUndoStyle);
      }},
      Idle(3),
      {[&] {
        undone = point->GetY() == startY && Disabled(pages::kFanUndoStyle);
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EnterSetup(steps);
  AfterEachPass({});
  EXPECT_TRUE(cpuHidesFanOff) << Dump();
  EXPECT_TRUE(offDisabled);
  EXPECT_TRUE(offUsable);
  EXPECT_TRUE(pointsFromLive);
  EXPECT_TRUE(unchangedDisabled);
  EXPECT_TRUE(movedEnabled);
  EXPECT_TRUE(undone);
}

// On CHA1 in Manual with "Fan off" on, the switch to DC clears "Fan off" and programs the fan
// at once (the "TavoFan" control byte 3).
TEST_F(FanPage, TheSwitchToDcClearsFanOffAndApplies) {
  bool fanOffSet = false, wasPwm = false, dc = false;
  const Steps steps = Join({
      OpenWithF6(),
      SelectChassisFan1(),
      {[&] { ClickNode(pages::FanModeButtonIds[3]); }},
      Idle(3),
      {[&] {
        wasPwm = pages::CurrentFanEditor()->PwmFlag == pages::kFanControlPwm;
        ClickNode(pages::kFanOffButtonStyle);
      }},
      Idle(3),
      {[&] {
        fanOffSet = pages::CurrentFanEditor()->FanStop == 1 && !Disabled(pages::kFanApplyStyle);
        toolkit::CView *toggle = NodeView(pages::kFanPwmDcStyle);
        Click(toggle->GetAbsoluteX() + 20, toggle->GetAbsoluteY() + toggle->GetHeight() / 2);  // the off half turns it
      }},
      Idle(3),
      {[&] {
        widgets::CFanCurveEditor *editor = pages::CurrentFanEditor();
        dc = editor->PwmFlag == pages::kFanControlDc && editor->FanStop == 0 && TavoFan(18) == 3 &&
             pages::LiveFanRecord(15)->ControlType == pages::kFanControlDc && Disabled(pages::kFanApplyStyle);
        if (const char *folder = std::getenv("VEXO_SCREENSHOTS")) WriteScreenPng(std::string(folder) + "/fan-page-dc.png");
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EnterSetup(steps);
  AfterEachPass({});
  ASSERT_TRUE(wasPwm) << "the demo board's chassis fans start on PWM";
  EXPECT_TRUE(fanOffSet) << Dump();
  EXPECT_TRUE(dc);
}

// The curve dragged on the page and applied drives the fan: CHA1's speed climbs as virtual
// time passes after Apply, and the "TavoFan" block holds the new manual point.
TEST_F(FanPage, AnAppliedCurveDrivesTheFan) {
  INT32 before = 0, after = 0;
  UINT8 percentBefore = 0, percentAfter = 0;
  toolkit::CView *point = nullptr;
  INT32 px = 0, py = 0;
  const auto speed = [this] {
    VOID *iface = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&HARDWARE_MONITOR_PROTOCOL_GUID), nullptr, &iface),
              EFI_SUCCESS);
    return iface != nullptr ? static_cast<HARDWARE_MONITOR_PROTOCOL *>(iface)->GetFanSpeed(HWM_SENSOR_CHASSIS_FAN1) : 0;
  };
  Steps drag = {[&] {
    point = pages::CurrentFanEditor()->PointLayout()->Point(1);
    px = point->GetAbsoluteX() + 10;
    py = point->GetAbsoluteY() + 10;
    Press(px, py);
  }};
  for (int i = 1; i <= 4; ++i) {
    drag.push_back([&, i] {
      Advance(10);
      Move(px, py - 40 * i);
    });
  }
  drag.push_back([&] { Release(px, py - 160); });
  const Steps steps = Join({
      OpenWithF6(),
      SelectChassisFan1(),
      {[&] { ClickNode(pages::FanModeButtonIds[3]); }},
      Idle(3),
      {[&] {
        Advance(20'000);
        before = speed();
        percentBefore = TavoFan(18 + 14);  // point 1's PWM duty in percent
      }},
      drag,
      Idle(3),
      {[&] { ClickNode(pages::kFanApplyStyle); }},
      Idle(3),
      {[&] {
        percentAfter = TavoFan(18 + 14);
        Advance(20'000);
        after = speed();
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EnterSetup(steps);
  AfterEachPass({});
  EXPECT_GT(percentAfter, percentBefore + 20) << Dump();
  EXPECT_GT(after, before + 300) << before << " -> " << after;
}

}  // namespace
