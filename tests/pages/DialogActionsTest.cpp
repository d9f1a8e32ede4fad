// The dialog presets and their actions in a session on the demo board, with the real engine:
// Ok and Cancel of each preset against what the working copy and the store hold, whether the
// GUI loop ends and which page is shown; the engine's SUBMIT request with a save that is refused;
// the edited boot order's write; and the function keys.
#include <uefi/GlobalVariable.h>
#include <uefi/SimpleText.h>

#include <cstring>
#include <memory>

#include "DialogSession.h"
#include "RefusedVariableWrites.h"
#include "boot/options/BootOptionServices.h"
#include "engine/cache/PendingCacheNeeds.h"
#include "engine/cache/SettingsStore.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/core/Memory.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/DialogPresets.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "toolkit/nodes/PageNeeds.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

using board::setup::Tras;
using board::setup::Trcdrd;

constexpr UINT8 kEdited = 14;  // tRAS 14 clocks; the store holds Auto (0)

struct ActionCase {
  const char *name;
  void (*ask)();
  bool ok;             // Ok, else Cancel
  bool leaves;         // the GUI loop ends
  UINT8 working;       // tRAS in the working copy afterwards
  UINT8 stored;        // and in the store
  UINT8 changesSaved;  // gSavedThisSession
  bool resets = false;  // the setup ends with a reset (the defaults touch reset questions)
  const char *title = nullptr;  // the box's title, where the case names it
};

class DialogActions : public DialogSession, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(DialogActions, OkAndCancelDoWhatTheActionSays) {
  const ActionCase &c = GetParam();
  ASSERT_EQ(Stored(Tras), 0);
  bool asked = false, stillRunning = false, backOnPage = false;
  UINT8 working = 0xEE;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        SetWorking(Tras, kEdited);
        c.ask();
      }},
      {[&] {
        asked = Shows("Ok") && Shows("Cancel") && (c.title == nullptr || Shows(c.title));
        if (c.ok) {
          ClickOk();
        } else {
          ClickCancel();
        }
      }},
      Idle(6),
      {[&] {
        stillRunning = true;
        backOnPage = gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage;
        working = Working(Tras);
      }},
  });
  gChangesSaved = 0;
  bool reset = false;
  try {
    EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  } catch (const host::PlatformReset &) {
    reset = true;
  }
  AfterEachPass({});
  EXPECT_EQ(reset, c.resets);
  EXPECT_TRUE(asked) << Dump();
  EXPECT_EQ(stillRunning, !c.leaves);
  if (!c.leaves) {
    EXPECT_TRUE(backOnPage);
    EXPECT_EQ(working, c.working);
  }
  EXPECT_EQ(Stored(Tras), c.stored);
  EXPECT_EQ(gChangesSaved, c.changesSaved);
  EXPECT_EQ(gResetOnExit, c.resets ? 1 : 0);
  gResetOnExit = 0;
}

VOID AskUnknownAction() { AskQuitWithoutSaving(30); }
VOID AskBySubmitRequest() { HandleActionRequest(EFI_BROWSER_ACTION_REQUEST_SUBMIT); }
VOID AskByExitRequest() { HandleActionRequest(EFI_BROWSER_ACTION_REQUEST_EXIT); }

INSTANTIATE_TEST_SUITE_P(
    Presets, DialogActions,
    ::testing::Values(ActionCase{"SubmitRequestOkSavesAndLeaves", AskBySubmitRequest, true, true, kEdited, kEdited, 0, false,
                                 "Save & Exit Setup"},
                      ActionCase{"SaveAndExitCancelStays", AskSaveAndExit, false, false, kEdited, 0, 0},
                      ActionCase{"ExitRequestOkDiscardsAndLeaves", AskByExitRequest, true, true, 0, 0, 0, false,
                                 "Exit Without Saving"},
                      ActionCase{"ExitWithoutSavingCancelStays", AskExitWithoutSaving, false, false, kEdited, 0, 0},
                      ActionCase{"SaveSetupValuesOkSavesAndStays", AskSaveSetupValues, true, false, kEdited, kEdited, 1},
                      ActionCase{"LoadPreviousValuesOkDiscards", AskLoadPreviousValues, true, false, 0, 0, 0},
                      ActionCase{"LoadPreviousValuesCancelKeeps", AskLoadPreviousValues, false, false, kEdited, 0, 0},
                      ActionCase{"LoadOptimizedDefaultsOkLoadsThem", AskLoadOptimizedDefaults, true, false, 0, 0, 0, true},
                      ActionCase{"ResetWithoutSavingOkLeavesForAReset", AskResetWithoutSaving, true, true, 0, 0, 0, true},
                      ActionCase{"UnknownCodeOkLaunchesNothing", AskUnknownAction, true, false, kEdited, 0, 0},
                      ActionCase{"UnknownCodeCancelStays", AskUnknownAction, false, false, kEdited, 0, 0}),
    [](const ::testing::TestParamInfo<ActionCase> &p) { return std::string(p.param.name); });

// The engine's SUBMIT request with a save that cannot be made: tRAS shorter than tRCD (the
// board's no-submit check refuses it, and the engine says why), or a store that refuses "Setup"
// (the write fails, and the page says so). Either way a one-button box, then setup stays open.
struct RefusedSaveCase {
  const char *name;
  bool refuseWrite;
};

class RefusedSave : public DialogSession, public ::testing::WithParamInterface<RefusedSaveCase> {};

TEST_P(RefusedSave, KeepsSetupOpenWithNothingWritten) {
  std::unique_ptr<RefusedVariableWrites> refused;
  if (GetParam().refuseWrite) {
    refused = std::make_unique<RefusedVariableWrites>(rt(), u"Setup", RefusedVariableWrites::Refuse::Everything);
  }
  bool refusalShown = false, stillRunning = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        if (!GetParam().refuseWrite) SetWorking(Trcdrd, 16);
        SetWorking(Tras, kEdited);
        HandleActionRequest(EFI_BROWSER_ACTION_REQUEST_SUBMIT);
      }},
      {[&] { ClickOk(); }},
      Idle(6),
      {[&] {
        refusalShown = gToolkit.Pages.ModalDialogRunning && Shows("Ok") && !Shows("Cancel");
        Key(0, u'\r');
      }},
      Idle(6),
      {[&] { stillRunning = gToolkit.Session.Running && gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage; }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(refusalShown) << Dump();
  EXPECT_TRUE(stillRunning);
  refused.reset();
  EXPECT_EQ(Stored(Tras), 0);
  EXPECT_EQ(Stored(Trcdrd), 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, RefusedSave,
                         ::testing::Values(RefusedSaveCase{"ByANoSubmitCheck", false},
                                           RefusedSaveCase{"ByTheStore", true}),
                         [](const ::testing::TestParamInfo<RefusedSaveCase> &p) { return std::string(p.param.name); });

// The boot page's Save (action 15) with an edited order, which the boot page keeps in the pages'
// buffer: Ok writes "BootOrder" and the cache's copy follows the store; a refused write keeps
// the edited order.
class BootOrderSave : public DialogSession, public ::testing::WithParamInterface<bool> {};

TEST_P(BootOrderSave, WritesTheEditedOrderAndTheCacheFollows) {
  const bool refuse = GetParam();
  // The order as the boot flow left it: options 0, 1 and 2.
  const std::vector<UINT8> before = {0, 0, 1, 0, 2, 0};
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), &global,
                              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                              before.size(), const_cast<UINT8 *>(before.data())),
            EFI_SUCCESS);
  std::vector<UINT8> edited = before;
  std::rotate(edited.begin(), edited.begin() + 2, edited.end());
  std::unique_ptr<RefusedVariableWrites> refused;
  if (refuse) refused = std::make_unique<RefusedVariableWrites>(rt(), u"BootOrder", RefusedVariableWrites::Refuse::Everything);
  std::vector<UINT8> cached;
  bool kept = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        gPages.DashboardBootOrder = static_cast<UINT16 *>(AllocateZeroPool(edited.size()));
        std::memcpy(gPages.DashboardBootOrder, edited.data(), edited.size());
        gPages.DashboardBootOrderSize = edited.size();
        AskSaveAndExitSetup(kActionSaveBootOrder);
      }},
      {[&] { ClickOk(); }},
      Idle(6),
      {[&] {
        ReadWorkingCopy(7, &cached);
        kept = gPages.DashboardBootOrder != nullptr && gPages.DashboardBootOrderSize == edited.size();
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  refused.reset();
  std::vector<UINT8> after(64);
  UINTN size = after.size();
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"BootOrder"), &global, nullptr, &size, after.data()), EFI_SUCCESS);
  after.resize(size);
  EXPECT_EQ(after, refuse ? before : edited);
  EXPECT_EQ(kept, refuse);
  if (!refuse) {
    EXPECT_EQ(cached, edited);
  }
  FreeAndClear(&gPages.DashboardBootOrder);
}

INSTANTIATE_TEST_SUITE_P(Writes, BootOrderSave, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Refused" : "Made"; });

struct HotKeyCase {
  const char *name;
  UINT16 scan;
  UINT32 shift;
  const char *shown;  // a text of the box the key opens; null: none opens
};

class FunctionKeys : public DialogSession, public ::testing::WithParamInterface<HotKeyCase> {};

// On the advanced frame; the message box is the page shown only when a key opened it.
TEST_P(FunctionKeys, OpenTheirDialogOnTheFrame) {
  const HotKeyCase &c = GetParam();
  bool onFrame = false, boxShown = false, textShown = false;
  std::string texts;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        onFrame = IsFrameShown();
        Key(c.scan, 0, c.shift);
      }},
      Idle(3),
      {[&] {
        boxShown = gToolkit.Pages.ShownRoot == MessageBoxRoot();
        textShown = c.shown != nullptr && Shows(c.shown);
        for (const std::string &t : Texts()) texts += t + "|";
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(onFrame);
  EXPECT_EQ(boxShown, c.shown != nullptr);
  EXPECT_EQ(textShown, c.shown != nullptr) << texts;
}

constexpr UINT32 kShift = EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED;
constexpr UINT32 kCtrl = EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED;

INSTANTIATE_TEST_SUITE_P(
    Keys, FunctionKeys,
    ::testing::Values(HotKeyCase{"F2LoadsPreviousValues", SCAN_F2, 0, "Load Previous Values?"},
                      HotKeyCase{"F5LoadsOptimizedDefaults", SCAN_F5, EFI_SHIFT_STATE_VALID, "Load Optimized Defaults?"},
                      HotKeyCase{"ShiftF5DoesNothing", SCAN_F5, kShift, nullptr},
                      HotKeyCase{"CtrlF2DoesNothing", SCAN_F2, kCtrl, nullptr},
                      HotKeyCase{"F1ShowsTheHotKeyHelp", SCAN_F1, 0, "F10: Save & Exit"},
                      HotKeyCase{"F11DoesNothing", SCAN_F11, 0, nullptr}),
    [](const ::testing::TestParamInfo<HotKeyCase> &p) { return std::string(p.param.name); });

// Off the frame and the dashboard (here with a box shown), F2 and F5 open nothing new.
TEST_F(DialogSession, F2AndF5OffTheFrameOpenNothing) {
  bool stillHelp = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F1);
      }},
      Idle(3),
      {[&] { Key(SCAN_F2); }},
      Idle(2),
      {[&] { Key(SCAN_F5); }},
      Idle(2),
      {[&] { stillHelp = gToolkit.Pages.ShownRoot == MessageBoxRoot() && Shows("General Help") && !Shows("Load Previous Values?") &&
                         !Shows("Load Optimized Defaults?"); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(stillHelp) << Dump();
}

}  // namespace
