// The demo board's forms as the advanced mode builds them (every form into styled rows), and
// its Main form: its engine rows made with
// BuildControlNodes and BuildControlRow, styled from the engine style table and shown with
// ShowPage over the pending items: its texts with the RTC's date, its focus chain in row order
// and one page tick a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include <uefi/GlobalVariable.h>

#include "board/BoardWorld.h"
#include "board/data/FormIds.h"
#include "boot/flow/SetupEntryPath.h"
#include "engine/core/DriverEntry.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/IfrAccessors.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

std::vector<UINT32> gEvents;
VOID RecordEvent(NodeDescriptor *, UINT32 *Record, VOID *) { gEvents.push_back(Record[0]); }

// One row per control of the page, a dynamic list's template expanded, as the form pages do.
void BuildRows(LayoutNode *List, const SetupPage *Page) {
  for (UINT32 j = 0; j < Page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, Page, j);
    if (IsDynamicTemplate(control)) {
      BuildControlNodes(List, control, GetConditionVariableIndex(control), kBuildRows);
    } else {
      BuildControlRow(List, control);
    }
  }
}

class BoardMainForm : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    BootDemoBoard(BoardImageBytes());
    ASSERT_EQ(PrepareSetupEngineForSession(), EFI_SUCCESS);
    SetUpScreen();
    GetPointerDispatcher();
    TscTicksPerSecond();
    gEvents.clear();
  }
  void TearDown() override {
    DetachNodeWidgets(&page_);
    for (LayoutNode *row = list_.FirstChild; row != nullptr;) {
      LayoutNode *next = row->NextSibling;
      FreeControlNodeTree(row);
      row = next;
    }
    FreePropertyList(page_.Properties);
    FreePropertyList(list_.Properties);
    EndSetupEngineSession();
    GuiHarness::TearDown();
  }

  // The form page of the Main form: a page container over the list container of its rows.
  void BuildMainPage() {
    UINTN index = 0;
    SetupPage *page = FindPageByFormId(board::kFormMain, &index);
    ASSERT_NE(page, nullptr);
    pageDescriptor_ = {kDescriptorEngineControl, kSubKindFormPage};
    pageDescriptor_.Data = page;
    listDescriptor_ = {kDescriptorEngineControl, kSubKindRowList};
    listDescriptor_.Data = page;
    page_.Descriptor = &pageDescriptor_;
    page_.WidgetKind = Code(WidgetKind::PageContainer);
    page_.WantsCallback = 1;
    list_.Descriptor = &listDescriptor_;
    list_.WidgetKind = Code(WidgetKind::VerticalListContainer);
    AppendChildNode(&page_, &list_);
    BuildRows(&list_, page);
    // The page and its list take the screen (the frame's own geometry comes with the pages).
    page_.StyleId = kPageStyle;
    list_.StyleId = kListStyle;
    ApplyStyleTable(&page_, kPageGeometry);
    ApplyStyleTable(&page_, EngineStyleTable());
  }

  // The views that take the focus, in row order.
  static void FocusOrder(const LayoutNode *Node, std::vector<CView *> *Views) {
    if (Node->Widget != nullptr && IsNodeFocusable(Node) && Node->Widget->GetView()->IsEnabled() &&
        Node->Widget->GetView()->IsVisible())
      Views->push_back(Node->Widget->GetView());
    for (const LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling)
      FocusOrder(child, Views);
  }

  static constexpr UINT32 kPageStyle = 1, kListStyle = 2;
  static constexpr StyleRow kPageGeometry[] = {
      StyleValue(kPageStyle, 303, 1024), StyleValue(kPageStyle, 304, 768), StyleEnd(kPageStyle),
      StyleValue(kListStyle, 303, 1024), StyleValue(kListStyle, 304, 768), StyleEnd(kListStyle), kStyleTableEnd};

  LayoutNode page_{}, list_{};
  NodeDescriptor pageDescriptor_{}, listDescriptor_{};
};

TEST_F(BoardMainForm, ListsItsRowsWithTheClocksDateFocusesInRowOrderAndTicksOnceASecond) {
  BuildMainPage();
  Show(&page_);
  PassUntilIdle();

  const std::vector<std::string> texts = Texts();
  auto has = [&](const std::string &text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(has("System Language"));
  EXPECT_TRUE(has("System Date"));
  EFI_TIME now{};
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  char date[16];
  snprintf(date, sizeof(date), "%02u/%02u/%04u", now.Month, now.Day, now.Year);
  EXPECT_TRUE(has(date)) << date;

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
