// The demo board's forms as the advanced mode builds them (every form into styled rows), and
// its Main form: its engine rows made with
// BuildControlNodes and BuildControlRow, styled from the engine style table and shown with
// ShowPage over the pending items: its texts with the RTC's date, its focus chain in row order
// and one page tick a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BoardFormPage.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

std::vector<UINT32> gEvents;
VOID RecordEvent(NodeDescriptor *, UINT32 *Record, VOID *) { gEvents.push_back(Record[0]); }

class BoardMainForm : public BoardFormPage {
 protected:
  void SetUp() override {
    BoardFormPage::SetUp();
    gEvents.clear();
  }
};

TEST_F(BoardMainForm, ListsItsRowsWithTheClocksDateFocusesInRowOrderAndTicksOnceASecond) {
  BuildMainPage();
  Show(&page_);
  // A second of frames: lists that fade in have appeared.
  for (int i = 0; i < 20; ++i) {
    Advance(50);
    Pass();
  }

  const std::vector<std::string> texts = Texts();
  auto has = [&](const std::string &text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(has("System Language"));
  EXPECT_TRUE(has("System Date"));
  EFI_TIME now{};
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  char date[16];
  snprintf(date, sizeof(date), "%02u/%02u/%04u", now.Month, now.Day, now.Year);
  EXPECT_TRUE(has(date)) << date;

  // The language row's prompt reached the screen: its area holds more than one colour.
  const LayoutNode *languagePrompt = nullptr;
  for (const LayoutNode *row = list_.FirstChild; row != nullptr && languagePrompt == nullptr; row = row->NextSibling) {
    const auto *control = (const SetupControl *)row->Descriptor->Data;
    if (control->ControlType == (UINT16)ControlType::OneOf && control->VariableIndex == 1) languagePrompt = row->FirstChild;
  }
  ASSERT_NE(languagePrompt, nullptr);
  ASSERT_NE(languagePrompt->Widget, nullptr);
  const CView *promptView = languagePrompt->Widget->GetView();
  std::set<UINT32> colours;
  for (INT32 y = 0; y < promptView->GetHeight(); ++y) {
    for (INT32 x = 0; x < promptView->GetWidth(); ++x) {
      colours.insert(Pixel((UINT32)(promptView->GetAbsoluteX() + x), (UINT32)(promptView->GetAbsoluteY() + y)));
    }
  }
  EXPECT_GT(colours.size(), 1u);

  std::vector<CView *> order;
  FocusOrder(&page_, &order);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(Focused(), order[0]);
  Key(SCAN_DOWN);
  PassUntilIdle();
  EXPECT_EQ(Focused(), order[1]);

  static_cast<CSetupItem *>(page_.Widget)->SetCallback(RecordEvent);
  for (int i = 0; i < 10; ++i) {
    Advance(100);
    RunGuiTimers(Manager());
  }
  EXPECT_EQ(gEvents, std::vector<UINT32>{kEventPageTick});
}

// Setup's variable as its store holds it.
std::vector<UINT8> StoredSetup(EFI_RUNTIME_SERVICES *Rt) {
  const SetupVariable *variable = VariableAt(gForms.Tables, 0);
  if (variable == nullptr) return {};
  EFI_GUID guid = variable->VariableGuid;
  UINTN size = 0;
  if (Rt->GetVariable(const_cast<CHAR16 *>(variable->Name), &guid, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
    return {};
  std::vector<UINT8> bytes(size);
  Rt->GetVariable(const_cast<CHAR16 *>(variable->Name), &guid, nullptr, &size, bytes.data());
  return bytes;
}

TEST_F(BoardMainForm, ValuesSentByTheWidgetsReachTheWorkingCopyAndTheClockButNoStore) {
  BuildMainPage();
  Show(&page_);
  PassUntilIdle();
  const std::vector<UINT8> stored = StoredSetup(rt());
  gSettingsChanged = 0;

  // The setup mode's second option.
  LayoutNode *mode = LastValueNode(&list_, ControlType::OneOf);
  ASSERT_NE(mode, nullptr);
  const auto *modeControl = (const SetupControl *)mode->Descriptor->Data;
  UINT64 index = 1;
  SendFromWidget(mode, 9, &index);
  EXPECT_EQ(CachedByte(modeControl), 1);
  EXPECT_EQ(gSettingsChanged, 1);  // HOOK_VALUE_CHANGED ran with it
  EXPECT_EQ(StoredSetup(rt()), stored);

  // The date goes to the clock at once: the event is the one the date box's "Set" reports.
  LayoutNode *date = LastValueNode(&list_, ControlType::Date);
  ASSERT_NE(date, nullptr);
  EFI_TIME edit{};
  edit.Year = 2033;
  edit.Month = 7;
  edit.Day = 8;
  SendFromWidget(date, 9, &edit);
  EFI_TIME now{};
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Year, 2033);
  EXPECT_EQ(now.Month, 7);
  EXPECT_EQ(now.Day, 8);
}

TEST_F(BoardMainForm, AToggledCheckBoxIsWrittenToTheWorkingCopyOnly) {
  BuildMainPage(board::kFormUsb);
  Show(&page_);
  PassUntilIdle();
  const std::vector<UINT8> stored = StoredSetup(rt());
  LayoutNode *box = LastValueNode(&list_, ControlType::CheckBox);
  ASSERT_NE(box, nullptr);
  const auto *control = (const SetupControl *)box->Descriptor->Data;
  const UINT8 toggled = CachedByte(control) == 0 ? 1 : 0;
  UINT64 detail = toggled;
  SendFromWidget(box, 9, &detail);
  EXPECT_EQ(CachedByte(control), toggled);
  EXPECT_EQ(StoredSetup(rt()), stored);
}

// Every form of the board becomes a styled tree of rows, with every read inside its package.
TEST_F(BoardMainForm, EveryFormOfTheBoardBuildsStyledRows) {
  UINTN forms = 0;
  for (UINT32 i = 0; i < PageCount(gForms.Tables); ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr || page->HiiHandle == 0 || page->HiiHandle == kDroppedPageHandle) continue;
    SCOPED_TRACE(page->FormId);
    ++forms;
    LayoutNode list{};
    BuildRows(&list, page);
    ApplyStyleTable(&list, EngineStyleTable());
    for (LayoutNode *row = list.FirstChild; row != nullptr;) {
      EXPECT_NE(row->Properties, nullptr);
      // A value node of a type the table does not map (style 0) shows nothing.
      for (LayoutNode *child = row->FirstChild; child != nullptr; child = child->NextSibling) {
        if (child->StyleId != 0) {
          EXPECT_NE(child->Properties, nullptr) << child->StyleId;
        }
      }
      LayoutNode *next = row->NextSibling;
      FreeControlNodeTree(row);
      row = next;
    }
  }
  EXPECT_GE(forms, 8u);
}

}  // namespace
