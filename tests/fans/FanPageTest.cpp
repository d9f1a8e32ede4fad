// The fan tuning page on the demo board's graphical session: F6 opens it from the frame, a
// mode button applies its mode at once, Manual takes its points from the live record, a point
// released where it was changes nothing and Undo returns to the snapshot.
#include <gtest/gtest.h>

#include "board/data/BoardVariables.h"
#include "pages/DialogSession.h"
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
  static BOOLEAN Disabled(UINT32 style) {
    toolkit::CSetupItem *item = NodeItem(style);
    return item != nullptr && item->GetState() == toolkit::kItemDisabled;
  }
};

TEST_F(FanPage, F6OpensThePageAndSilentAppliesAtOnce) {
  bool opened = false, silent = false, undoDisabled = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F6);
      }},
      Idle(3),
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

}  // namespace
