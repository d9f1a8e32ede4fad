// The demo board's setup as a tree, as the favourites page shows it: the top-level forms of the
// main form set as tree nodes, their submenus as nested nodes and their questions as menu items
// in a vertical list. The keys walk, expand and collapse it; F4 on a question's item and a click
// in its zone reach the owner with details 3 and 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetWorld.h"
#include "board/data/BoardImageLayout.h"
#include "board/data/FormIds.h"
#include "board/forms/BoardForms.h"
#include "board/forms/FormStrings.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "fwbuild/setupdata/SetupDataWriter.h"
#include "lib/Utf16.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/MenuItem.h"
#include "widgets/OwnerEvent.h"
#include "widgets/TreeNodeContainer.h"
#include "widgets/VerticalListContainer.h"
#include "widgets/WidgetKinds.h"

#include <uefi/SimpleText.h>

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

std::u16string BoardText(EFI_STRING_ID id) {
  for (const board::FormString &s : board::FormStrings()) {
    if (s.id == id) return Utf8ToUtf16(s.text[0] != nullptr ? s.text[0] : "");
  }
  return u"";
}

class BoardTree : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    fwbuild::SetupDataInput input;
    ASSERT_EQ(fwbuild::BuildSetupDataFromForms(board::BoardFormPackages(), board::kRootFormSetGuid, &input),
              EFI_SUCCESS);
    list_ = Make(2002, ContentView(), {P(301, 100), P(302, 60), P(303, 420), P(304, 460)});
    const EngineTables &t = gForms.Tables;
    UINT16 rootPageId = 0xFFFF;
    for (UINTN i = 0; i < PageCount(t); ++i) {
      if (PageAt(t, i)->FormId == board::kFormRoot) rootPageId = PageAt(t, i)->PageId;
    }
    ASSERT_NE(rootPageId, 0xFFFF);
    for (UINTN i = 0; i < PageCount(t); ++i) {
      const SetupPage *page = PageAt(t, i);
      if (page->FormId == board::kFormRoot || page->ParentPageId != rootPageId || (page->PageFlags & 1) != 0) continue;
      tops_.push_back(AddPage(page, list_, 0));
    }
    ASSERT_GE(tops_.size(), 2u);
    ASSERT_FALSE(items_.empty());
  }

  CSetupItem *Make(UINT32 kind, CView *parent, std::vector<StyleRow> style) {
    RefPtr<CSetupItem> item = MakeWidgetOfKind(kind, parent);
    EXPECT_TRUE(item);
    item->SetEngineHandle(&descriptor_);
    item->SetCallback(RecordEvent);
    item->SetValueKind(105);
    item->ApplyProperties(Props(style));
    return item.Get();  // its parent keeps it
  }
  void Bind(CSetupItem *item, const std::u16string &text) {
    item->SetData(PoolText(text), PoolTextSize(text));
    item->SetFocusable(TRUE);
    item->SetState(kItemNormal);
    item->RefreshFocusEntry();
  }
  // A page as a node with its questions as menu items and its submenus (pages below it) as
  // nested nodes; the depth bounds the walk over the parent links.
  CTreeNodeContainer *AddPage(const SetupPage *page, CSetupItem *parent, int depth) {
    auto *node = static_cast<CTreeNodeContainer *>(
        Make(2008, parent->GetContentView(), {P(303, 400), P(304, 23), P(310, 20), P(330, 1), P(348, 1)}));
    Bind(node, BoardText(page->TitleStringId));
    const EngineTables &t = gForms.Tables;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *c = ControlAt(t, page, j);
      const std::u16string prompt = BoardText(c->PromptStringId);
      if (prompt.empty() || prompt == u":--:" || c->ControlType == (UINT16)ControlType::Subtitle) continue;
      CSetupItem *item = Make(1022, node->GetContentView(), {P(303, 362), P(304, 23)});
      Bind(item, prompt);
      item->GetView()->SetVisible(FALSE);  // shown when the node expands
      item->GetView()->SetLayoutNeutral(TRUE);
      items_.push_back(static_cast<CMenuItem *>(item));
    }
    if (depth < 4) {
      for (UINTN i = 0; i < PageCount(t); ++i) {
        const SetupPage *child = PageAt(t, i);
        if (child->ParentPageId == page->PageId && child != page && (child->PageFlags & 1) == 0) AddPage(child, node, depth + 1);
      }
    }
    return node;
  }

  std::filesystem::path ShotFolder() {
    const char *shots = std::getenv("VEXO_SHOT_DIR");
    return shots != nullptr ? std::filesystem::path(shots) : TempDir();
  }

  CSetupItem *list_ = nullptr;
  std::vector<CTreeNodeContainer *> tops_;
  std::vector<CMenuItem *> items_;
};

TEST_F(BoardTree, KeysWalkExpandAndCollapseAndTheItemsReachTheOwner) {
  FocusViewInListeners(Manager(), tops_[0]->GetView());
  PassUntilIdle();
  Key(SCAN_DOWN);
  PassUntilIdle();
  EXPECT_EQ(Focused(), tops_[1]->GetView());

  // Right expands the focused form: its questions show; Left collapses it again.
  CTreeNodeContainer *form = tops_[1];
  for (CTreeNodeContainer *top : tops_) {
    if (top->GetContentView()->GetFirstChild()->GetNextSibling() != nullptr) {
      form = top;
      break;
    }
  }
  FocusViewInListeners(Manager(), form->GetView());
  PassUntilIdle();
  const INT32 collapsed = form->GetView()->GetHeight();
  Key(SCAN_RIGHT);
  PassUntilIdle();
  EXPECT_TRUE(form->IsExpanded());
  EXPECT_GT(form->GetView()->GetHeight(), collapsed);
  CView *row = form->GetContentView()->GetFirstChild()->GetNextSibling();
  EXPECT_TRUE(row->IsVisible());
  RunFrames(10);
  EXPECT_TRUE(WriteScreenPng((ShotFolder() / "widgets-board-tree-expanded.png").string()));
  Key(SCAN_LEFT);
  PassUntilIdle();
  EXPECT_FALSE(form->IsExpanded());
  EXPECT_FALSE(row->IsVisible());
  EXPECT_EQ(form->GetView()->GetHeight(), collapsed);

  // A question's item: F4 opens it (3), a click in its zone removes it (0).
  CMenuItem *item = items_.front();
  list_->GetView()->BroadcastMessage(kMessageExpandAll);
  PassUntilIdle();
  ASSERT_TRUE(item->GetView()->IsVisible());
  FocusViewInListeners(Manager(), item->GetView());
  PassUntilIdle();
  events().clear();
  Key(SCAN_F4);
  PassUntilIdle();
  item->OnClick(item->GetContentWidth() - 10, 10, 0, item->GetView());
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0].code, kEventActivate);
  EXPECT_EQ(events()[0].detailWord, kMenuItemOpenDetail);
  EXPECT_EQ(events()[1].detailWord, kMenuItemZoneDetail);
}

}  // namespace
