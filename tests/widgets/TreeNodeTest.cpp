// The tree node in a vertical list: collapse and expand with the nodes hidden for good, the tree
// order of Up and Down, Page Down across a node that takes no focus, the click zones, Left and
// Right of a node that is not expandable, the broadcasts of collapse and expand all, and the
// header band of each look.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "WidgetWorld.h"
#include "engine/text/EngineAction.h"
#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/OwnerEvent.h"
#include "widgets/TreeNodeContainer.h"
#include "widgets/VerticalListContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr INT32 kListWidth = 400, kListHeight = 69;  // three headers

class TreeNodes : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2002, ContentView());
    ASSERT_TRUE(made);
    list_ = static_cast<CVerticalListContainer *>(made.Get());
    list_->ApplyProperties(Props({P(301, 50), P(302, 50), P(303, kListWidth), P(304, kListHeight)}));
  }

  // A node under the parent (the list or another node) with a header text; state 0 unless given.
  CTreeNodeContainer *Node(const std::string &name, CSetupItem *parent, BOOLEAN expandable, UINT32 state = kItemNormal) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(2008, parent->GetContentView() != nullptr ? parent->GetContentView() : parent->GetView());
    EXPECT_TRUE(made);
    auto *node = static_cast<CTreeNodeContainer *>(made.Get());
    node->SetEngineHandle(&descriptor_);
    node->SetCallback(RecordEvent);
    node->SetValueKind(105);
    std::vector<StyleRow> rows = {P(303, kListWidth), P(304, 23), P(310, 20), P(330, 1)};
    if (expandable) rows.push_back(P(348, 1));
    node->ApplyProperties(Props(rows));
    const std::u16string text(name.begin(), name.end());
    node->SetData(PoolText(text), PoolTextSize(text));
    node->SetFocusable(TRUE);
    node->SetState(state);
    node->RefreshFocusEntry();
    nodes_[name] = node;
    return node;
  }
  // T0 { A { A1, A2 }, B, Gone (state 1), Hidden (state 2) }, T1 { C }, T2 ... T7.
  void BuildTree() {
    CTreeNodeContainer *t0 = Node("T0", list_, TRUE);
    CTreeNodeContainer *a = Node("A", t0, TRUE);
    Node("A1", a, FALSE);
    Node("A2", a, FALSE);
    Node("B", t0, FALSE);
    Node("Gone", t0, FALSE, kItemDisabled);
    Node("Hidden", t0, FALSE, kItemHidden);
    Node("C", Node("T1", list_, TRUE), FALSE);
    for (int i = 2; i < 8; ++i) Node("T" + std::to_string(i), list_, FALSE);
  }
  CTreeNodeContainer *N(const std::string &name) { return nodes_.at(name); }
  BOOLEAN Shown(const std::string &name) { return N(name)->GetView()->IsVisible(); }
  void Focus(const std::string &name) { FocusViewInListeners(Manager(), N(name)->GetView()); }
  std::string FocusedName() {
    for (auto &[name, node] : nodes_)
      if (Focused() == node->GetView()) return name;
    return "";
  }
  std::string Press(EngineAction action) {
    Focused()->OnKey((UINT32)action);
    return FocusedName();
  }

  CVerticalListContainer *list_ = nullptr;  // owned by the content view
  std::map<std::string, CTreeNodeContainer *> nodes_;
};

TEST_F(TreeNodes, CollapseAndExpandKeepTheNodesHiddenForGood) {
  BuildTree();
  CTreeNodeContainer *t0 = N("T0");
  const INT32 collapsedHeight = t0->GetView()->GetHeight();
  EXPECT_TRUE(Shown("T0"));
  EXPECT_FALSE(Shown("A"));  // nested: waits for its parent
  EXPECT_FALSE(N("A")->IsHiddenForGood());
  EXPECT_TRUE(N("Gone")->IsHiddenForGood());
  EXPECT_TRUE(N("Hidden")->IsHiddenForGood());
  EXPECT_EQ(std::u16string((const char16_t *)t0->GetHeaderText()), u"T0");

  t0->Expand();
  PassUntilIdle();  // the child area's listener runs with the pass
  EXPECT_TRUE(Shown("A"));
  EXPECT_TRUE(Shown("B"));
  EXPECT_FALSE(Shown("Gone"));
  EXPECT_FALSE(Shown("Hidden"));
  EXPECT_FALSE(Shown("A1"));  // A itself is still collapsed
  EXPECT_GT(t0->GetView()->GetHeight(), collapsedHeight);
  EXPECT_TRUE(N("B")->GetView()->IsPointerTarget());

  t0->Collapse();
  PassUntilIdle();
  EXPECT_TRUE(Shown("T0"));
  EXPECT_TRUE(t0->GetHeaderWidget()->GetView()->IsVisible());
  for (const char *row : {"A", "B", "Gone", "Hidden"}) EXPECT_FALSE(Shown(row)) << row;
  EXPECT_FALSE(N("B")->GetView()->IsPointerTarget());
  EXPECT_EQ(t0->GetView()->GetHeight(), collapsedHeight);
}

TEST_F(TreeNodes, UpAndDownWalkTheVisibleNodesInTreeOrder) {
  BuildTree();
  N("T0")->Expand();
  N("A")->Expand();
  Focus("T1");
  EXPECT_EQ(Press(EngineAction::Up), "B");   // the deepest last expanded descendant of T0
  EXPECT_EQ(Press(EngineAction::Up), "A2");  // B's previous sibling A is expanded
  EXPECT_EQ(Press(EngineAction::Up), "A1");
  EXPECT_EQ(Press(EngineAction::Up), "A");   // no previous sibling: the node above
  EXPECT_EQ(Press(EngineAction::Down), "A1");
  EXPECT_EQ(Press(EngineAction::Down), "A2");
  EXPECT_EQ(Press(EngineAction::Down), "B");  // on from the parent's siblings
  EXPECT_EQ(Press(EngineAction::Down), "T1");  // past the nodes hidden for good
  EXPECT_EQ(Press(EngineAction::Down), "T2");  // T1 is collapsed
  Focus("T7");
  EXPECT_EQ(Press(EngineAction::Down), "T7");  // the last visible node keeps the focus
}

TEST_F(TreeNodes, PageDownScrollsByAViewportAlsoPastANodeWithoutFocus) {
  BuildTree();
  N("T3")->SetFocusable(FALSE);
  N("T3")->RefreshFocusEntry();
  Focus("T0");
  PassUntilIdle();
  CView *scrolled = list_->GetContentView();
  ASSERT_EQ(scrolled->GetY(), 0);
  ASSERT_GT(scrolled->GetHeight(), kListHeight);
  Press(EngineAction::PageDown);
  EXPECT_LE(scrolled->GetY(), -kListHeight);  // the whole viewport: the tree is longer
  const std::string after = FocusedName();
  EXPECT_NE(after, "T3");
  EXPECT_GT(after, "T3");  // T4 or later
  const CView *focused = N(after)->GetView();
  EXPECT_GE(focused->GetAbsoluteY(), list_->GetItemContentView()->GetAbsoluteY());

  Press(EngineAction::PageUp);
  EXPECT_EQ(scrolled->GetY(), 0);
}

TEST_F(TreeNodes, ClickZonesAndTheKeysOfANodeThatDoesNotExpand) {
  BuildTree();
  CTreeNodeContainer *t0 = N("T0"), *t2 = N("T2");
  const INT32 w = t0->GetItemContentView()->GetWidth();
  t2->OnClick(10, 10, 0, t2->GetView());
  EXPECT_FALSE(t2->IsExpanded());
  t0->OnClick(20, 10, 0, t0->GetView());
  EXPECT_TRUE(t0->IsExpanded());
  t0->OnClick(21, 10, 0, t0->GetView());  // the header's middle
  EXPECT_TRUE(t0->IsExpanded());
  t0->OnClick(5, 10, 0, t0->GetView());
  EXPECT_FALSE(t0->IsExpanded());

  events().clear();
  t0->OnClick(w - 23, 10, 0, t0->GetView());
  EXPECT_TRUE(events().empty());
  t0->OnClick(w - 22, 10, 0, t0->GetView());
  t0->OnClick(w, 23, 0, t0->GetView());
  t0->OnClick(w, 24, 0, t0->GetView());  // below the header
  ASSERT_EQ(events().size(), 2u);
  for (const OwnerEvent &e : events()) {
    EXPECT_EQ(e.code, kEventActivate);
    EXPECT_EQ(e.detailWord, 0u);
  }

  // Left and Right of a node without 348 go to its container.
  RefPtr<RecordingItem> container = RecordingItem::Make(ContentView());
  CTreeNodeContainer *loose = Node("Loose", container.Get(), FALSE);
  EXPECT_TRUE(loose->GetView()->OnKey((UINT32)EngineAction::Left));
  loose->GetView()->OnKey((UINT32)EngineAction::Right);
  EXPECT_EQ(container->messages, (std::vector<UINT32>{kMessageNavigateLeft, kMessageNavigateRight}));
  loose->GetView()->OnMessage(kMessageExpandAll);  // outside any list: ignored
  EXPECT_FALSE(loose->IsExpanded());
}

TEST_F(TreeNodes, CollapseAllAndExpandAllReachEveryNode) {
  BuildTree();
  list_->GetView()->BroadcastMessage(kMessageExpandAll);
  for (const char *name : {"T0", "A", "T1"}) EXPECT_TRUE(N(name)->IsExpanded()) << name;
  EXPECT_TRUE(Shown("A1"));
  EXPECT_TRUE(Shown("C"));
  EXPECT_FALSE(Shown("Gone"));
  list_->GetView()->BroadcastMessage(kMessageCollapseAll);
  for (const char *name : {"T0", "A", "T1"}) EXPECT_FALSE(N(name)->IsExpanded()) << name;
  EXPECT_FALSE(Shown("C"));
}

TEST_F(TreeNodes, TheHeaderBandOfEachLook) {
  BuildTree();
  CTreeNodeContainer *t2 = N("T2");
  CView *view = t2->GetView();
  auto bandAlpha = [&]() {
    gfx::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(view->GetWidth(), view->GetHeight()));
    bitmap.Erase(0);
    gfx::Canvas canvas(bitmap);
    t2->Draw(canvas);
    const INT32 x = t2->GetItemContentView()->GetX() + 200, y = t2->GetItemContentView()->GetY() + 11;
    return bitmap.PixelAt(x, y) >> 24;
  };
  EXPECT_EQ(bandAlpha(), 0u);
  view->OnPointerEnter(100, 10, 0, view);
  EXPECT_EQ(bandAlpha(), 0x33u);
  view->OnFocusGained();
  EXPECT_EQ(bandAlpha(), 0x55u);
  view->OnPointerEnter(t2->GetItemContentView()->GetWidth() - 10, 10, 0, view);
  EXPECT_TRUE(t2->IsPointerInZone());
  view->OnPointerLeave(0, 0, 0, view);
  EXPECT_FALSE(t2->IsPointerInZone());
}

}  // namespace
