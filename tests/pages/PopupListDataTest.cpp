// The popup list bound to an engine one-of (the legacy-priority popup's path): the list shows
// the control's options in place of the caller's items, the choice indexes the caller's array,
// nothing is written to the question, and binding, opening and closing it again and again frees
// nothing twice and keeps nothing behind. Unbound, the list shows its caller's items again.
#include <uefi/SimpleText.h>

#include "DialogSession.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/text/TextMenu.h"
#include "pages/PageServices.h"
#include "toolkit/nodes/PageNeeds.h"

using namespace vexo;
using namespace vexo::test;
using namespace vexo::toolkit;

namespace {

constexpr EFI_STRING_ID kPrevious = 32, kSaveExit = 40, kExit = 48;

SetupControl *FindControl(ControlType type, const board::SetupField &field = {}) {
  for (UINT32 i = 0; i < PageCount(gForms.Tables); ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    for (UINT32 j = 0; page != nullptr && j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(gForms.Tables, page, j);
      if (c == nullptr || c->ControlType != (UINT16)type) continue;
      if (type != ControlType::OneOf) return c;
      if (c->VariableIndex == field.variable && GetQuestionOffset(QuestionOpcodeOf(c), c->HiiHandle) == field.offset) return c;
    }
  }
  return nullptr;
}

class PopupListData : public DialogSession {
 protected:
  // The row's value descriptor of the control, as a page holds it (an option list of its own).
  void Bind(SetupControl *control) {
    ASSERT_NE(control, nullptr);
    question_ = {};
    question_.Kind = kDescriptorEngineControl;
    question_.SubKind = kSubKindPrompt;
    question_.Data = control;
    BuildPopupListPage();
    SetPopupListData(ResidentPageRoot(2), &question_);
  }

  // One popup with three items of the caller: the texts it listed, then the arrow and Enter.
  Steps Popup(std::vector<std::string> *listed, EFI_STATUS *status, UINT16 *selected, UINT16 arrow = SCAN_DOWN) {
    return Join({
        {[=, this] {
          items_.assign(3, PopupItem{});
          items_[0].StringId = kPrevious;
          items_[1].StringId = kSaveExit;
          items_[2].StringId = kExit;
          *status = pages::ShowPopupList(nullptr, 43, 0xFFFF, items_.data(), 3, selected);
        }},
        Idle(2),
        {[=, this] {
          for (const char *text : {"Disabled", "Enabled", "Auto", "Load Previous Values", "Exit Without Saving"}) {
            if (Shows(text)) listed->push_back(text);
          }
          Key(arrow);
        }},
        Idle(2),
        {[this] { Key(0, CHAR_CARRIAGE_RETURN); }},
        Idle(3),
    });
  }

  std::vector<PopupItem> items_;
  NodeDescriptor question_{};
};

TEST_F(PopupListData, ABoundOneOfListsItsOptionsUntilUnbound) {
  SetupControl *cstate = nullptr;
  UINT8 before = 0xEE, after = 0xEE;
  std::vector<std::string> listed[3];
  EFI_STATUS status[3] = {EFI_ABORTED, EFI_ABORTED, EFI_ABORTED};
  UINT16 selected[3] = {0xEEEE, 0xEEEE, 0xEEEE};
  UINTN blocks[2] = {};
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        cstate = FindControl(ControlType::OneOf, board::setup::GlobalCState);
        before = Working(board::setup::GlobalCState);
        Bind(cstate);
        Bind(cstate);  // bound again over its own copy
      }},
      // The list starts at the question's value (Auto) and Up goes to Enabled.
      Popup(&listed[0], &status[0], &selected[0], SCAN_UP),
      {[&] { blocks[0] = platform().GetPool().OutstandingBlocks(); }},
      Popup(&listed[1], &status[1], &selected[1], SCAN_UP),
      {[&] {
        blocks[1] = platform().GetPool().OutstandingBlocks();
        after = Working(board::setup::GlobalCState);
        SetPopupListData(ResidentPageRoot(2), nullptr);
      }},
      Popup(&listed[2], &status[2], &selected[2]),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  const std::vector<std::string> options = {"Disabled", "Enabled", "Auto"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(listed[i], options) << i << Dump();
    EXPECT_EQ(status[i], EFI_SUCCESS) << i;
    EXPECT_EQ(selected[i], 1) << i;
  }
  EXPECT_EQ(blocks[1], blocks[0]);
  EXPECT_EQ(after, before);  // the choice is the popup's, not the question's
  EXPECT_EQ(listed[2], (std::vector<std::string>{"Load Previous Values", "Exit Without Saving"}));
  EXPECT_EQ(status[2], EFI_SUCCESS);
  EXPECT_EQ(selected[2], 1);
}

// A control without options (a submenu, as an interactive submenu binds itself) leaves the
// caller's items on the list.
TEST_F(PopupListData, AControlWithoutOptionsLeavesTheCallersItems) {
  std::vector<std::string> listed;
  EFI_STATUS status = EFI_ABORTED;
  UINT16 selected = 0xEEEE;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Bind(FindControl(ControlType::Submenu));
      }},
      Popup(&listed, &status, &selected),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(listed, (std::vector<std::string>{"Load Previous Values", "Exit Without Saving"})) << Dump();
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(selected, 1);
}

// Esc on the bound list ends the popup with nothing chosen, as on the list of the caller's items.
TEST_F(PopupListData, EscLeavesABoundList) {
  EFI_STATUS status = EFI_ABORTED;
  UINT16 selected = 0xEEEE;
  bool running = false, endedAfter = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Bind(FindControl(ControlType::OneOf, board::setup::GlobalCState));
        items_.assign(3, PopupItem{});
        status = pages::ShowPopupList(nullptr, 43, 0xFFFF, items_.data(), 3, &selected);
        endedAfter = !gToolkit.Pages.ModalDialogRunning;
      }},
      Idle(2),
      {[&] {
        running = gToolkit.Pages.ModalDialogRunning && Shows("Auto");
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(running) << Dump();
  EXPECT_EQ(status, EFI_UNSUPPORTED);
  EXPECT_TRUE(endedAfter);
  EXPECT_EQ(selected, 0xEEEE);
}

}  // namespace
