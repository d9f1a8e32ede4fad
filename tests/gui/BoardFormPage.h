// A form page of the demo board for the GUI tests: the board booted, the setup engine's session
// prepared, and a form's engine rows built with BuildControlNodes and BuildControlRow under a page
// and list container, styled from the engine style table; and lookups of the rows' value nodes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GuiHarness.h"
#include <uefi/GlobalVariable.h>

#include "board/BoardWorld.h"
#include "board/data/FormIds.h"
#include "boot/flow/SetupEntryPath.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/DriverEntry.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/IfrAccessors.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::test {

using namespace vexo::toolkit;

// The frame's part of the page: the page and its list fill the screen.
inline constexpr UINT32 kPageStyle = 1, kListStyle = 2;
inline constexpr StyleRow kFrameStyles[] = {
    StyleValue(kPageStyle, 303, 1024), StyleValue(kPageStyle, 304, 768), StyleEnd(kPageStyle),
    StyleValue(kListStyle, 303, 1024), StyleValue(kListStyle, 304, 768), StyleEnd(kListStyle),
    kStyleTableEnd,
};

// One row per control of the page, a dynamic list's template expanded, as the form pages do.
inline void BuildRows(LayoutNode *List, const SetupPage *Page) {
  for (UINT32 j = 0; j < Page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, Page, j);
    if (IsDynamicTemplate(control)) {
      BuildControlNodes(List, control, GetConditionVariableIndex(control), kBuildRows);
    } else {
      BuildControlRow(List, control);
    }
  }
}

class BoardFormPage : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    BootDemoBoard(BoardImageBytes());
    ASSERT_EQ(PrepareSetupEngineForSession(), EFI_SUCCESS);
    SetUpScreen();
    GetPointerDispatcher();
    TscTicksPerSecond();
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

  // The form page of a form (the Main form unless told): a page container over the list
  // container of its rows.
  void BuildMainPage(UINT16 FormId = board::kFormMain) {
    UINTN index = 0;
    SetupPage *page = FindPageByFormId(FormId, &index);
    ASSERT_NE(page, nullptr);
    pageDescriptor_ = {kDescriptorEngineControl, kSubKindFormPage};
    pageDescriptor_.Data = page;
    listDescriptor_ = {kDescriptorEngineControl, kSubKindRowList};
    listDescriptor_.Data = page;
    page_.Descriptor = &pageDescriptor_;
    page_.WidgetKind = Code(WidgetKind::PageContainer);
    page_.WantsCallback = 1;
    page_.StyleId = kPageStyle;
    list_.Descriptor = &listDescriptor_;
    list_.WidgetKind = Code(WidgetKind::VerticalListContainer);
    list_.StyleId = kListStyle;
    AppendChildNode(&page_, &list_);
    BuildRows(&list_, page);
    ApplyStyleTable(&page_, kFrameStyles);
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

  LayoutNode page_{}, list_{};
  NodeDescriptor pageDescriptor_{}, listDescriptor_{};
};

// The value node of the shown rows' last control of the type.
inline LayoutNode *LastValueNode(LayoutNode *List, ControlType Type) {
  LayoutNode *found = nullptr;
  for (LayoutNode *row = List->FirstChild; row != nullptr; row = row->NextSibling) {
    for (LayoutNode *child = row->FirstChild; child != nullptr; child = child->NextSibling) {
      if (!HasDescriptor(child->Descriptor) || child->Descriptor->SubKind != kSubKindValue) continue;
      const auto *control = (const SetupControl *)child->Descriptor->Data;
      if (control != nullptr && control->ControlType == (UINT16)Type) found = child;
    }
  }
  return found;
}

// What the value's widget reports through the callback its binding gave it.
inline void SendFromWidget(LayoutNode *Node, UINT32 Event, VOID *Detail) {
  ASSERT_NE(Node->Widget, nullptr);
  ItemCallback callback = static_cast<CSetupItem *>(Node->Widget)->GetCallback();
  ASSERT_NE(callback, nullptr);
  UINT32 record[4] = {Event, 0, 0, 0};
  callback(Node->Descriptor, record, Detail);
}

inline UINT8 CachedByte(const SetupControl *Control) {
  UINT8 value = 0xEE;
  EXPECT_EQ(ReadCachedValue(Control->VariableIndex, GetQuestionOffset(QuestionOpcodeOf(Control), Control->HiiHandle), 1,
                            &value, FALSE),
            EFI_SUCCESS);
  return value;
}

}  // namespace vexo::test
