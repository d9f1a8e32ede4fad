// The graphical session on the demo board, entered as DEL does: the mode and its scale factors,
// the text fallback without the pointer, the first form with its focus, Esc out of a sub-page
// and out of setup, the post-manager routines put back, a second entry, the update utility by
// boot mode and variable, and the reset at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "engine/core/UpdateRequestVariable.h"
#include <uefi/BoardPointer.h>
#include <uefi/GlobalVariable.h>

#include "board/BoardWorld.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostManagerProtocol.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "toolkit/nodes/EngineRows.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBox.h"
#include "platform/host/BoardModel.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/view/Widget.h"
#include "update/FlashUtility.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {
int gFlashUtilityStarts = 0;
}  // namespace

// This program's stand-in for the update utility: it records its starts.
namespace vexo::update {
// It returns to its caller instead of resetting the machine, so one session can start it twice and
// the count can show that.
EFI_STATUS StartFlashUtility(UINTN, UINTN, UINTN) {
  ++gFlashUtilityStarts;
  return EFI_UNSUPPORTED;
}
}  // namespace vexo::update

namespace {


std::vector<std::function<void()>> Idle(int passes) { return std::vector<std::function<void()>>(passes, [] {}); }

class SessionWorld : public GuiHarness {
 protected:
  // The harness comes first, since the board boots on the platform it sets up. The count is
  // cleared after the boot, which leaves the starts made by the session itself.
  void SetUp() override {
    GuiHarness::SetUp();
    BootDemoBoard(BoardImageBytes());
    gFlashUtilityStarts = 0;
  }
  // Compares whole texts: a label that merely contains the words does not match.
  bool Shows(const std::string &text) {
    const std::vector<std::string> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // EXPECT is used because a fatal assertion cannot stand in a function that returns a value. The
  // caller has to check the pointer for null before it reads through it.
  PostManagerProtocol *PostManager() {
    VOID *iface = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &iface), EFI_SUCCESS);
    return static_cast<PostManagerProtocol *>(iface);
  }
  // Stores a single byte. The casts are there because the firmware interface takes its name and
  // GUID through non-const pointers, although SetVariable only reads them.
  void SetEnterGlimUpdate(UINT8 value) {
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"EnterGlimUpdate"), const_cast<EFI_GUID *>(&kEnterGlimUpdateGuid),
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, &value),
              EFI_SUCCESS);
  }
};

// One list of display modes and the result expected from it. The initial mode is an index into
// that list, not a mode size.
struct ModeCase {
  const char *name;
  std::vector<host::DisplayMode> modes;
  UINT32 initialMode;
  UINT32 width, height;
  float scaleX, scaleY;
};

class ModeChoice : public SessionWorld, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // The case's initial mode also serves as the display's native mode, so the two cannot pull the
  // choice in different directions.
  host::DisplayOptions Display() override {
    host::DisplayOptions options;
    options.modes = GetParam().modes;
    options.initialMode = GetParam().initialMode;
    options.nativeMode = GetParam().initialMode;
    return options;
  }
};

TEST_P(ModeChoice, TakesTheFirst1024WideModeAndScalesByTheModesSize) {
  const ModeCase &c = GetParam();
  UINT32 width = 0, height = 0, screenWidth = 0;
  float scaleX = 0, scaleY = 0;
  // The step runs inside the session. It copies the values out, and they are compared after
  // EnterSetup has returned.
  EXPECT_EQ(EnterSetup({[&] {
              EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = Console().Display().Protocol();
              width = gop->Mode->Info->HorizontalResolution;
              height = gop->Mode->Info->VerticalResolution;
              screenWidth = (UINT32)ScreenView()->GetWidth();
              scaleX = gToolkit.ScaleX;
              scaleY = gToolkit.ScaleY;
            }}),
            EFI_SUCCESS);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  EXPECT_EQ(screenWidth, c.width);
  // 1024 x 768 keeps exactly 1.0; other modes scale by width / 1024 and height / 768.
  EXPECT_EQ(scaleX, c.scaleX);
  // 1024 / 768 has no exact float value, so the height's factor is compared with a tolerance. The
  // expected width factors, 1.25 and 1.0, are exact and can be compared for equality.
  EXPECT_FLOAT_EQ(scaleY, c.scaleY);
}

// Without a 1024-wide mode the initial 1280 x 1024 stays, giving 1280 / 1024 = 1.25. The second
// case starts in 800 x 600 and has to switch. In the third, 1024 x 600 stands before 1024 x 768
// and wins by its place in the list, so the height scales by 600 / 768 = 0.78125.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeChoice,
    ::testing::Values(ModeCase{"NoWideMode", {{800, 600}, {1280, 1024}}, 1, 1280, 1024, 1.25f, 1024.0f / 768.0f},
                      ModeCase{"Authored", {{800, 600}, {1024, 768}, {1280, 1024}}, 0, 1024, 768, 1.0f, 1.0f},
                      ModeCase{"First1024WideIs600High", {{800, 600}, {1024, 600}, {1024, 768}}, 0, 1024, 600, 1.0f,
                               600.0f / 768.0f}),
    [](const auto &info) { return std::string(info.param.name); });

using GraphicalSession = SessionWorld;

TEST_F(GraphicalSession, WithoutTheBoardPointerEndsAtOnceWithNothingDrawn) {
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&BOARD_POINTER_PROTOCOL_GUID), nullptr, &count,
                                     &handles),
            EFI_SUCCESS);
  // Taking the pointer protocol off every handle that carries it makes the lookup fail.
  // Uninstalling needs the exact interface pointer that was installed, so it is fetched from the
  // handle first.
  for (UINTN i = 0; i < count; ++i) {
    VOID *iface = nullptr;
    ASSERT_EQ(bs()->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&BOARD_POINTER_PROTOCOL_GUID), &iface), EFI_SUCCESS);
    ASSERT_EQ(bs()->UninstallProtocolInterface(handles[i], const_cast<EFI_GUID *>(&BOARD_POINTER_PROTOCOL_GUID), iface),
              EFI_SUCCESS);
  }
  // LocateHandleBuffer allocates the array for its caller, who has to free it.
  bs()->FreePool(handles);
  // Drops what was drawn before this point, so the count below belongs to the attempted entry.
  ClearBlts();
  // Stays 0 if the session gives up before its first pass, which is when a step would run.
  int steps = 0;
  EXPECT_EQ(EnterSetup({[&] { ++steps; }}), EFI_NOT_FOUND);
  EXPECT_EQ(BltCount(), 0u);
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(gToolkit.Session.Running);
}

TEST_F(GraphicalSession, OpensTheFirstFormFocusedAndEscOnItLeavesWithTheRoutinesPutBack) {
  PostManagerProtocol *post = PostManager();
  ASSERT_NE(post, nullptr);
  // A copy by value: the session swaps routines inside the protocol's own structure, so a second
  // pointer to it would show the changed ones too.
  const PostManagerProtocol before = *post;
  bool shown = false, focused = false, replaced = false, asked = false;
  int after = 0;
  // Checks made in the first step see the session at work, with its own routines in place. The Esc
  // queued at its end is handled before the next step looks for the question.
  std::vector<std::function<void()>> steps = {[&] {
                                                PassUntilIdle();
                                                shown = Shows("System Language");
                                                focused = Focused() != nullptr && Focused()->IsVisible();
                                                replaced = post->PostPopupMenu == pages::ShowPopupList &&
                                                           post->PostMessageBox == pages::MessageBoxWithTexts &&
                                                           post->PostProgressBox == pages::GraphicalProgressBox &&
                                                           post->SetupProgressBar != before.SetupProgressBar &&
                                                           post->StepProgressBar != before.StepProgressBar;
                                                Key(SCAN_ESC);
                                              },
                                              [&] {
                                                // Esc on a top-level page asks before leaving.
                                                PassUntilIdle();
                                                asked = gToolkit.Pages.ShownRoot == pages::MessageBoxRoot() &&
                                                        pages::gPages.MessageBox.Shown.Action == 2;
                                                // Enter answers the question with the button that
                                                // has the focus, and that answer has to lead out of
                                                // setup.
                                                Key(0, u'\r');
                                              }};
  // Ten spare steps that do nothing but count. Had the loop gone on after the answer, they would
  // run and push the count past 1.
  for (int i = 0; i < 10; ++i) steps.push_back([&] { ++after; });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(shown) << Dump();
  EXPECT_TRUE(focused);
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(asked) << Dump();
  // The answer ended the main loop by itself, in the pass that read it.
  EXPECT_LE(after, 1);
  EXPECT_EQ(std::memcmp(post, &before, sizeof(before)), 0);
  // The mask leaves out the top byte, which is no part of the visible colour.
  EXPECT_EQ(Pixel(512, 384) & 0x00FFFFFF, 0u);  // the screen cleared to black
  // The flag has to be down again after leaving, or the second entry below could not show that it
  // prepares the engine anew.
  EXPECT_FALSE(gBootFlow.SetupEnginePrepared);

  // A second entry prepares the engine again; the entry copy of the values stays the first one.
  const VariableCacheEntry *copy = gToolkit.Session.EntryValueCopy;
  ASSERT_NE(copy, nullptr);
  bool preparedAgain = false;
  EXPECT_EQ(EnterSetup({[&] {
              PassUntilIdle();
              preparedAgain = gBootFlow.SetupEnginePrepared && gToolkit.Session.EnginePrepared && Shows("System Language");
            }}),
            EFI_SUCCESS);
  EXPECT_TRUE(preparedAgain);
  // The pointers are compared, not the contents: a fresh copy with equal values would fail here.
  EXPECT_EQ(gToolkit.Session.EntryValueCopy, copy);
}

// The first form's "System Time" follows the clock while setup stays open: the page tick
// reloads the shown form's date and time rows.
TEST_F(GraphicalSession, TheFirstFormsTimeFollowsTheClock) {
  // Finds the time by its shape: eight characters with colons at positions 2 and 5, as in
  // "12:34:56". A date such as "07/08/2033" has ten characters and is passed over. The result is
  // empty when no such text is shown.
  auto shownTime = [&] {
    for (const std::string &text : Texts()) {
      if (text.size() == 8 && text[2] == ':' && text[5] == ':') return text;
    }
    return std::string();
  };
  // Writes the clock in the same form as the row, so the two strings can be compared directly.
  auto clockTime = [&] {
    EFI_TIME now{};
    EXPECT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
    char text[16];
    snprintf(text, sizeof(text), "%02u:%02u:%02u", now.Hour, now.Minute, now.Second);
    return std::string(text);
  };
  std::string first, later, clock;
  std::vector<std::function<void()>> steps = {[&] {
    PassUntilIdle();
    first = shownTime();
  }};
  // Three seconds of passes.
  for (int i = 0; i < 30; ++i) steps.push_back([&] { Advance(100); });
  // The row and the clock are read back to back in one step, since a second passing between the
  // reads would make them differ.
  steps.push_back([&] {
    PassUntilIdle();
    later = shownTime();
    clock = clockTime();
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  // An empty first text would differ from any later one, and the comparison after it would then
  // prove nothing.
  ASSERT_FALSE(first.empty()) << Dump();
  EXPECT_NE(later, first);
  EXPECT_EQ(later, clock);
}

TEST_F(GraphicalSession, EscOnASubPageShowsItsParentPage) {
  // Zero means "not found" for the form ids here, which the search loops and the check after the
  // session rely on.
  UINT16 subIndex = 0, subForm = 0, parentForm = 0, shownBefore = 0, shownAfter = 0;
  bool running = false;
  EXPECT_EQ(EnterSetup({[&] {
                          // A page of the main form set below a top-level page.
                          for (UINT32 i = 0; i < PageCount(gForms.Tables) && subForm == 0; ++i) {
                            const SetupPage *page = PageAt(gForms.Tables, i);
                            if (page == nullptr || page->HiiHandle == 0 || pages::IsTopLevelPage(page)) continue;
                            // The checks below compare form ids, so a page counts only if its id
                            // leads back to this very page and not to another one with the same
                            // id.
                            if (FindPageByFormId(page->FormId) != page) continue;
                            // A page names its parent by page id, while CurrentFormId reports a
                            // form id, so the parent has to be looked up to translate one into the
                            // other.
                            for (UINT32 j = 0; j < PageCount(gForms.Tables); ++j) {
                              const SetupPage *p = PageAt(gForms.Tables, j);
                              if (p != nullptr && p->HiiHandle != 0 && p->PageId == page->ParentPageId) parentForm = p->FormId;
                            }
                            // Without a parent page there is no form to expect after Esc, so the
                            // search moves on. Once a page has one, setting subForm ends the outer
                            // loop.
                            if (parentForm == 0) continue;
                            subIndex = (UINT16)i;
                            subForm = page->FormId;
                          }
                          if (subForm == 0) return;
                          pages::ShowFormPage(subIndex);
                          shownBefore = pages::CurrentFormId();
                          // The key is only queued here. It is handled between this step and the
                          // next, which is where the result is read.
                          Key(SCAN_ESC);
                        },
                        [&] {
                          shownAfter = pages::CurrentFormId();
                          // Still running shows that Esc went back one page instead of leaving
                          // setup.
                          running = gToolkit.Session.Running;
                        }}),
            EFI_SUCCESS);
  ASSERT_NE(subForm, 0) << "the main form set has no sub-form";
  EXPECT_EQ(shownBefore, subForm);
  EXPECT_EQ(shownAfter, parentForm);
  EXPECT_TRUE(running);
}

// Enter on a submenu row shows its destination form; Esc on a sub-form brings its parent back.
TEST_F(GraphicalSession, EnterOnASubmenuRowShowsItsDestinationAndEscReturns) {
  UINT16 topForm = 0, destinationForm = 0, shownAfterEnter = 0, shownAfterEsc = 0;
  EXPECT_EQ(EnterSetup({[&] {
                          // Searches the form pages for a submenu row that leads to a child of the
                          // page it stands on. The first usable one is focused and opened in the
                          // same step.
                          for (LayoutNode *pageNode : pages::gPages.Frame.FormPages) {
                            const auto *page = static_cast<const SetupPage *>(pageNode->Descriptor->Data);
                            LayoutNode *list = FindNodeById(pageNode, kStyleFormRowList);
                            for (LayoutNode *row = list != nullptr ? list->FirstChild : nullptr;
                                 row != nullptr && destinationForm == 0; row = row->NextSibling) {
                              for (LayoutNode *node = row->FirstChild; node != nullptr; node = node->NextSibling) {
                                // Nodes without a descriptor give no control and are skipped, as
                                // are value nodes and rows of other types.
                                const SetupControl *control = node->Descriptor ? EngineControlOf(node->Descriptor) : nullptr;
                                if (control == nullptr || node->Descriptor->SubKind != kSubKindPrompt ||
                                    control->ControlType != (UINT8)ControlType::Submenu)
                                  continue;
                                // The destination must have this page as its parent and must not
                                // be a top-level page. With any other destination, Esc would not
                                // have to bring topForm back.
                                for (UINT32 j = 0; j < PageCount(gForms.Tables); ++j) {
                                  const SetupPage *p = PageAt(gForms.Tables, j);
                                  if (p != nullptr && p->HiiHandle != 0 && p->PageId == control->DestinationPageId &&
                                      p->ParentPageId == page->PageId && !pages::IsTopLevelPage(p))
                                    destinationForm = p->FormId;
                                }
                                if (destinationForm == 0) continue;
                                topForm = page->FormId;
                                pages::ShowFormPage(pageNode->Descriptor->PageIndex);
                                // With no widget there is nothing to focus. Clearing
                                // destinationForm lets the search go on; left set, it would end
                                // the loops as if a row had been opened.
                                if (node->Widget == nullptr) {
                                  destinationForm = 0;
                                  continue;
                                }
                                // The focus is put on the row directly, so the Enter that follows
                                // goes to it however many rows stand above.
                                FocusViewInListeners(GetGuiManager(), node->Widget->GetView());
                                Key(0, u'\r');
                                // Leaves the loop over the row's nodes. The row loop then stops on
                                // destinationForm, and the check below it ends the page loop.
                                break;
                              }
                            }
                            if (destinationForm != 0) break;
                          }
                        },
                        [&] {
                          shownAfterEnter = pages::CurrentFormId();
                          Key(SCAN_ESC);
                        },
                        [&] { shownAfterEsc = pages::CurrentFormId(); }}),
            EFI_SUCCESS);
  // Tells a board without a suitable row apart from a failed key: both forms would be 0, and the
  // comparisons below would mislead.
  ASSERT_NE(destinationForm, 0) << "no form has a submenu row to a sub-form";
  EXPECT_EQ(shownAfterEnter, destinationForm);
  EXPECT_EQ(shownAfterEsc, topForm);
}

// A click on a row's prompt moves the key focus to that row's value item, as the mouse user
// expects of a row he points at.
TEST_F(GraphicalSession, AClickOnARowsPromptFocusesItsValue) {
  CView *prompt = nullptr, *value = nullptr, *focusedBefore = nullptr, *focusedAfter = nullptr;
  std::vector<std::function<void()>> steps = {[&] {
    PassUntilIdle();
    focusedBefore = Focused();
    LayoutNode *form = pages::FindPageNodeByFormId(pages::CurrentFormId());
    LayoutNode *list = form != nullptr ? FindNodeById(form, kStyleFormRowList) : nullptr;
    if (list == nullptr) return;
    // A row further down than the focused one: its prompt a label, its value focusable.
    for (LayoutNode *row = list->FirstChild; row != nullptr; row = row->NextSibling) {
      // The first child of a row is taken as its prompt and the second as its value. Rows with
      // fewer children, or without widgets, are passed over.
      LayoutNode *p = row->FirstChild;
      LayoutNode *v = p != nullptr ? p->NextSibling : nullptr;
      if (p == nullptr || v == nullptr || p->Widget == nullptr || v->Widget == nullptr) continue;
      if (p->WidgetKind != Code(WidgetKind::TextLabel)) continue;
      CView *pv = p->Widget->GetView(), *vv = v->Widget->GetView();
      // The value that already has the focus is left out, because a click on its prompt would
      // change nothing that could be checked.
      if (pv == nullptr || vv == nullptr || !vv->IsFocusable() || vv == focusedBefore || !pv->IsVisible()) continue;
      // Passes over prompts that reach too far down: one at y = 690 with a height of 20 ends at
      // 710 and is skipped.
      if (pv->GetAbsoluteY() + pv->GetHeight() > 700) continue;
      prompt = pv;
      value = vv;
      break;
    }
    if (prompt != nullptr) {
      // A point 8 px in from the left edge and halfway down lies on the prompt itself and not on
      // the value beside it.
      Click(prompt->GetAbsoluteX() + 8, prompt->GetAbsoluteY() + prompt->GetHeight() / 2);
    }
  }};
  // These steps give the queued press and release time to be handled before the focus is read.
  for (int i = 0; i < 4; ++i) steps.push_back([&] { PassUntilIdle(); });
  steps.push_back([&] { focusedAfter = Focused(); });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  ASSERT_NE(prompt, nullptr) << "the first form has no row with a label prompt and a focusable value";
  EXPECT_NE(focusedBefore, value);
  EXPECT_EQ(focusedAfter, value);
}

// A reset the session's actions asked for (loading the defaults) runs at the end: through the
// reset control register when the board enables it, else ResetSystem.
TEST_F(GraphicalSession, ADueResetGoesThroughThePortWhenEnabledElseResetSystem) {
  // Two rounds in one test: the first enables the reset through the port, the second does not.
  // What one round leaves behind has to be undone before the next.
  for (const UINT8 control : {UINT8{0x08}, UINT8{0x00}}) {
    SCOPED_TRACE(control);
    platform().Board().IoWrite(0xCF9, BoardBusWidth8, control);
    bool reset = false;
    // On this host a reset arrives as a C++ exception thrown out of EnterSetup, so the session
    // does not return normally and its status is not checked.
    try {
      EnterSetup({[&] {
        LoadValueSet(gVariableCache.Standard, nullptr);
        Key(SCAN_ESC);
      }});
    } catch (const host::PlatformReset &r) {
      reset = true;
      EXPECT_EQ(r.type, EfiResetCold);
    }
    // The exception cut EnterSetup short, so the hook that runs the steps is emptied here. Its
    // step refers to objects of this round.
    AfterEachPass({});
    EXPECT_TRUE(reset);
    const UINT8 port = (UINT8)platform().Board().IoRead(0xCF9, BoardBusWidth8);
    // With 0x08 in the register the reset leaves 0x0E there. With 0x00 the register has to be
    // unchanged, which shows that the reset came the other way; the type is cold in both rounds.
    EXPECT_EQ(port, control == 0x08 ? 0x0E : control);
    // Left set, the request would carry over, and the next round could reset without its own
    // LoadValueSet having asked for it.
    gResetOnExit = 0;
  }
}

// A boot mode and a variable value, with the utility starts and the setup pages expected from
// them.
struct UtilityCase {
  const char *name;
  EFI_BOOT_MODE bootMode;
  int variable;  // -1: absent
  int starts;
  bool setupShown;
};

class UpdateUtility : public SessionWorld, public ::testing::WithParamInterface<UtilityCase> {
 protected:
  // Starts from the base options and replaces the boot mode alone, so the cases differ in nothing
  // else on the platform.
  host::PlatformOptions MakeOptions() override {
    host::PlatformOptions options = SessionWorld::MakeOptions();
    options.bootMode = GetParam().bootMode;
    return options;
  }
};

TEST_P(UpdateUtility, RunsInFlashUpdateAndRecoveryModesAndAgainWhenTheVariableAsks) {
  const UtilityCase &c = GetParam();
  // Written before the entry, because the session looks for it on its way in. A negative value
  // leaves the variable absent.
  if (c.variable >= 0) SetEnterGlimUpdate((UINT8)c.variable);
  bool setup = true;
  // No case expects -1, so a session that ends without running its step fails the comparison.
  int startsBeforeLoop = -1;
  EXPECT_EQ(EnterSetup({[&] {
              startsBeforeLoop = gFlashUtilityStarts;
              // A null frame root means the session reached its first pass without building the
              // setup pages.
              setup = pages::AdvancedFrameRoot() != nullptr;
            }}),
            EFI_SUCCESS);
  EXPECT_EQ(startsBeforeLoop, c.starts);
  EXPECT_EQ(setup, c.setupShown);
}

// The first case counts two starts, one for the boot mode and one for the variable, and no setup
// pages. Recovery starts the utility once with no variable at all. In a normal boot a variable of
// 1 gives one start with the setup pages built as well, while a value of 2 starts nothing: being
// present is not enough.
INSTANTIATE_TEST_SUITE_P(
    BootModes, UpdateUtility,
    ::testing::Values(UtilityCase{"FlashUpdateAndVariable", BOOT_ON_FLASH_UPDATE, 1, 2, false},
                      UtilityCase{"Recovery", BOOT_IN_RECOVERY_MODE, -1, 1, false},
                      UtilityCase{"VariableAfterSetup", BOOT_WITH_FULL_CONFIGURATION, 1, 1, true},
                      UtilityCase{"VariableNotOne", BOOT_WITH_FULL_CONFIGURATION, 2, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
