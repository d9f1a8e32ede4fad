// The item bases on the harness's screen: a tree of items styled from a test table at both
// screen sizes, its focus chain, hover and focus looks with the cursor image, and the item
// base's state, message, key and property behaviour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "toolkit/DemoBoardImage.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/images/ImageLoaders.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/text/TooltipBox.h"
#include "toolkit/view/RootWidget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

// A container: an item that logs the messages of its children.
class RecordingContainer : public CSetupItem {
 public:
  static RefPtr<RecordingContainer> Make(CView *parent) {
    auto *item = new RecordingContainer();
    item->Build(parent);
    return RefPtr<RecordingContainer>::Adopt(item);
  }
  void OnMessage(UINT32 message) override { messages.push_back(message); }
  std::vector<UINT32> messages;
};

VOID OwnerCallback(NodeDescriptor *, UINT32 *, VOID *) {}

constexpr UINT32 kPanel = 10, kFirst = 11, kSecond = 12, kGreyed = 13;
constexpr UINT32 kRowFill = 0xFF1E3A6E, kPanelFill = 0xFF13224A;
constexpr UINT32 kNormalBorder = 0xFF3A5A8A, kFocusedBorder = 0xFF1CECFE, kHoveredBorder = 0xFFF421CC,
                 kBothBorder = 0xFFFFFFFF, kHoveredFill = 0x66F421CC;

// The page in the 1024 x 768 design space: a panel with three rows, the last one greyed out.
#define ROW_STYLE(style, y)                                                                                       \
  StyleValue(style, 301, 60), StyleValue(style, 302, y), StyleValue(style, 303, 400), StyleValue(style, 304, 60), \
      StyleValue(style, 306, kRowFill), StyleValue(style, 1000, kNormalBorder),                                   \
      StyleValue(style, 1001, kFocusedBorder), StyleValue(style, 1003, kHoveredBorder),                           \
      StyleValue(style, 1004, kBothBorder), StyleValue(style, 1008, kHoveredFill), StyleEnd(style)
constexpr StyleRow kPageStyle[] = {
    StyleValue(kPanel, 301, 40), StyleValue(kPanel, 302, 40), StyleValue(kPanel, 303, 944),
    StyleValue(kPanel, 304, 688), StyleValue(kPanel, 306, kPanelFill), StyleEnd(kPanel),
    ROW_STYLE(kFirst, 40), ROW_STYLE(kSecond, 140), ROW_STYLE(kGreyed, 240),
    kStyleTableEnd,
};
#undef ROW_STYLE

class ItemPage : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    InstallDemoImagePackage(platform());
    if (HasFatalFailure()) return;
    SetUpScreen();
    ContentView()->SetBackgroundColor(0xFF0B1533);
    CRootWidget *root = GetRootWidget();
    root->SetCursorWidget(CreateCursorWidget(ScreenView()));
    Repaint()->CursorView = root->GetCursorWidget()->GetView();
    GetPointerDispatcher()->PushRootView(ContentView());
  }
  void TearDown() override {
    FreeLayoutTree(nodes_.empty() ? nullptr : nodes_[0]);
    for (LayoutNode *node : nodes_) FreeAndClear(&node);
    GuiHarness::TearDown();
  }

  LayoutNode *Node(UINT32 styleId, LayoutNode *parent) {
    auto *node = static_cast<LayoutNode *>(AllocateZeroPool(sizeof(LayoutNode)));
    auto *descriptor = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
    descriptor->Kind = kDescriptorStaticItem;
    descriptor->SubKind = 0x10030;
    node->Descriptor = descriptor;
    node->StyleId = styleId;
    node->WidgetKind = 1001;
    if (parent != nullptr) AppendChildNode(parent, node);
    nodes_.push_back(node);
    return node;
  }

  // Builds the page's nodes, styles them at the screen's factors and binds an item to each in
  // the node code's order; the node keeps the creator's reference.
  void BuildPage() {
    const INT32 width = ScreenView()->GetWidth(), height = ScreenView()->GetHeight();
    gToolkit.ScaleX = (float)width / 1024.0f;
    gToolkit.ScaleY = (float)height / 768.0f;
    LayoutNode *root = Node(kPanel, nullptr);
    for (UINT32 style : {kFirst, kSecond, kGreyed}) Node(style, root);
    ApplyStyleTable(root, kPageStyle);

    RefPtr<RecordingContainer> panel = RecordingContainer::Make(ContentView());
    panel_ = panel.Get();
    panel->ApplyProperties(root->Properties);
    root->Widget = panel.Leak();
    for (LayoutNode *node = root->FirstChild; node != nullptr; node = node->NextSibling) {
      RefPtr<CSetupItem> item = CSetupItem::Make(panel_->GetView());
      item->SetEngineHandle(node->Descriptor);
      item->ApplyProperties(node->Properties);
      item->SetCallback(OwnerCallback);
      item->SetFocusable(TRUE);
      item->SetState(node->StyleId == kGreyed ? kItemDisabled : kItemNormal);
      item->RefreshFocusEntry();
      items_.push_back(item.Get());
      node->Widget = item.Leak();
    }
  }

  ImageRef Cursor() { return Repaint()->CursorView->GetImage(); }
  static ImageRef CursorImage(UINT16 id) { return LoadImageById(GetPlaceholderImage(), &kImagePackageGuid, 1, id); }
  void Center(CSetupItem *item) {
    const CView *view = item->GetView();
    Move(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
    PassUntilIdle();
    Pass();  // the pass after the pointer's composites what it changed
  }

  std::vector<LayoutNode *> nodes_;
  RecordingContainer *panel_ = nullptr;
  std::vector<CSetupItem *> items_;
};

class StyledPage : public ItemPage, public ::testing::WithParamInterface<UINT32> {
 protected:
  host::DisplayOptions Display() override {
    host::DisplayOptions options;
    options.initialMode = GetParam();
    return options;
  }
};

TEST_P(StyledPage, ATreeStyledFromATableShowsWithScaledGeometryFocusAndHover) {
  BuildPage();
  const float sx = gToolkit.ScaleX, sy = gToolkit.ScaleY;
  const CView *second = items_[1]->GetView();
  EXPECT_EQ(second->GetX(), (INT32)(60 * sx));
  EXPECT_EQ(second->GetY(), (INT32)(140 * sy));
  EXPECT_EQ(second->GetWidth(), (INT32)(400 * sx));
  EXPECT_EQ(second->GetHeight(), (INT32)(60 * sy));
  EXPECT_EQ(second->GetAbsoluteY(), (INT32)(40 * sy) + (INT32)(140 * sy));

  // The focus chain holds the three rows in binding order, the greyed one disabled.
  std::vector<std::pair<CView *, BOOLEAN>> chain;
  for (const FocusEntry *e = GetFocusManager()->GetFirstEntry(); e != nullptr; e = e->Next) chain.push_back({e->View, e->Enabled});
  ASSERT_EQ(chain.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(chain[i].first, items_[i]->GetView());
  EXPECT_TRUE(chain[0].second && chain[1].second);
  EXPECT_FALSE(chain[2].second);

  FocusFirstInListeners(Manager());
  PassUntilIdle();
  EXPECT_EQ(Focused(), items_[0]->GetView());
  EXPECT_EQ(gToolkit.FocusedView, items_[0]->GetView());
  EXPECT_EQ(items_[0]->BorderColor, kFocusedBorder);
  EXPECT_EQ(items_[1]->BorderColor, kNormalBorder);

  // Hovering the second row: its hovered look and the hand cursor; the first row hovered while
  // focused takes the look of both.
  Center(items_[1]);
  EXPECT_TRUE(items_[1]->IsHovered());
  EXPECT_EQ(items_[1]->BorderColor, kHoveredBorder);
  EXPECT_EQ(items_[1]->FillColor, kHoveredFill);
  EXPECT_EQ(Cursor(), CursorImage(kHandCursorImageId));
  EXPECT_NE(Cursor(), CursorImage(kArrowCursorImageId));
  EXPECT_EQ(Pixel(second->GetAbsoluteX() + 2, second->GetAbsoluteY() + 2), kRowFill);
  const char *shots = std::getenv("VEXO_SHOT_DIR");
  const std::filesystem::path folder = shots != nullptr ? std::filesystem::path(shots) : TempDir();
  EXPECT_TRUE(WriteScreenPng(folder / ("items-" + std::to_string(ScreenView()->GetWidth()) + ".png")));
  Center(items_[0]);
  EXPECT_EQ(items_[0]->BorderColor, kBothBorder);
  EXPECT_EQ(items_[1]->BorderColor, kNormalBorder);
  EXPECT_EQ(Cursor(), CursorImage(kHandCursorImageId));
  // Off every row: the arrow again.
  Move(ScreenView()->GetWidth() - 20, ScreenView()->GetHeight() - 20);
  PassUntilIdle();
  EXPECT_EQ(Cursor(), CursorImage(kArrowCursorImageId));
  EXPECT_EQ(items_[0]->BorderColor, kFocusedBorder);
  EXPECT_EQ(panel_->messages, (std::vector<UINT32>{kMessageChildFocused, kMessageChildHovered, kMessageChildUnhovered,
                                                   kMessageChildHovered, kMessageChildUnhovered}));
}

INSTANTIATE_TEST_SUITE_P(Modes, StyledPage, ::testing::Values(1u, 2u),
                         [](const auto &screen) { return screen.param == 1 ? "At1024x768" : "At1280x1024"; });

TEST_F(ItemPage, AHolderKeepsItsThirtyPixelInsetAndRoundFrame) {
  RefPtr<CViewHolder> holder = CViewHolder::Make(ContentView());
  EXPECT_EQ(holder->CornerRadius, 5);
  EXPECT_EQ(holder->ShadowMargin, 10);
  CView *content = holder->GetItemContentView();
  EXPECT_EQ(content->GetX(), 30);
  EXPECT_EQ(content->GetY(), 30);
  holder->GetView()->SetWidth(200);
  holder->GetView()->SetHeight(100);
  EXPECT_EQ(content->GetWidth(), 140);
  EXPECT_EQ(content->GetHeight(), 40);
  EXPECT_FALSE(holder->GetDragSnapshot().IsDragging());
}

TEST_F(ItemPage, StatesLooksKeysAndMessages) {
  RefPtr<RecordingContainer> panel = RecordingContainer::Make(ContentView());
  RefPtr<CSetupItem> item = CSetupItem::Make(panel->GetView());
  CView *view = item->GetView();
  // Piece defaults: no inset, square corners, margin 3, all three frame layers off.
  EXPECT_EQ(item->HorizontalInset, 0);
  EXPECT_EQ(item->CornerRadius, 0);
  EXPECT_EQ(item->ShadowMargin, 3);
  EXPECT_FALSE(view->HasFrameFill() || view->HasFrameBorder() || view->HasFrameShadow());
  EXPECT_EQ(item->GetEngineHandle(), NoDescriptor());

  // State 2 hides and disables, 0 shows and enables; disabled keeps the normal border, since
  // its look 1002 is 0, and takes fill 1007.
  item->SetState(kItemHidden);
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(view->IsEnabled());
  item->SetState(kItemNormal);
  EXPECT_TRUE(view->IsVisible());
  EXPECT_TRUE(view->IsEnabled());
  EXPECT_EQ(item->BorderColor, 0xFFFFFFFFu);
  item->SetState(kItemDisabled);
  EXPECT_TRUE(view->IsVisible());
  EXPECT_FALSE(view->IsEnabled());
  EXPECT_EQ(item->BorderColor, 0xFFFFFFFFu);
  EXPECT_EQ(item->FillColor, 0x0CFFFFFFu);
  // The inactive flag greys the look out without a state change; hovering does not undo it.
  item->SetState(kItemNormal);
  item->FillColor = 0;
  item->Inactive = 1;
  item->OnPointerEnter(0, 0, 0, view);
  EXPECT_EQ(item->FillColor, 0x0CFFFFFFu);

  // The selected mark (the end of the container's linked chain) takes the focused look.
  item->Inactive = 0;
  item->OnPointerLeave(0, 0, 0, view);
  panel->GetView()->SetChainMarkingEnabled(TRUE);
  panel->GetView()->SetLinkedView(view);
  panel->GetView()->MarkLinkedChainEnd();
  EXPECT_TRUE(item->HasSelectedMark());
  EXPECT_EQ(item->BorderColor, 0xFF1CECFEu);
  panel->messages.clear();

  // Entering twice sends one hover message; an unbound item leaves the cursor alone.
  const ImageRef cursor = Repaint()->CursorView->GetImage();
  item->OnPointerEnter(0, 0, 0, view);
  item->OnPointerEnter(0, 0, 0, view);
  item->OnPointerLeave(0, 0, 0, view);
  EXPECT_EQ(Repaint()->CursorView->GetImage(), cursor);
  EXPECT_EQ(item->GetContainer(), panel->GetView());

  // Navigation keys become messages to the container; back tab (8) is not handled.
  EXPECT_TRUE(item->OnKey((UINT32)EngineAction::Left));
  EXPECT_TRUE(item->OnKey((UINT32)EngineAction::NextField));
  EXPECT_TRUE(item->OnKey((UINT32)EngineAction::End));
  EXPECT_FALSE(item->OnKey((UINT32)EngineAction::PreviousField));
  EXPECT_FALSE(item->OnKey((UINT32)EngineAction::Enter));
  EXPECT_EQ(panel->messages, (std::vector<UINT32>{kMessageChildHovered, kMessageChildUnhovered, kMessageNavigateLeft,
                                                  kMessageNavigateTab, kMessageNavigateEnd}));
}

TEST_F(ItemPage, ApplyPropertiesOfAShortList) {
  RefPtr<CSetupItem> item = CSetupItem::Make(ContentView());
  CView *view = item->GetView();
  PropertyRecord *list = nullptr;
  auto add = [&](UINT32 id, UINT32 value, UINT16 size = 4) { AppendProperty(&list, id, size, &value); };
  add(301, 12);
  add(302, 34);
  add(303, 200);
  add(304, 50);
  add(305, 0xFFFFFFFF);
  add(306, 0xFF102030);
  add(322, 8);
  add(323, 6);
  add(329, 0x80, 1);
  add(394, 1, 1);
  add(372, kHandCursorImageId, 2);  // with the driver's package GUID A: the view's image
  add(1003, 0xFF00FF00);
  add(1007, 0xFF0000FF);
  add(412, 7);  // an id the base does not know stays for derived classes
  item->ApplyProperties(list);
  EXPECT_EQ(view->GetX(), 12);
  EXPECT_EQ(view->GetY(), 34);
  EXPECT_EQ(view->GetWidth(), 200);
  EXPECT_EQ(view->GetHeight(), 50);
  EXPECT_EQ(view->GetForegroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF102030u);
  EXPECT_EQ(item->Colors[kBackgroundNormal], 0xFF102030u);
  EXPECT_EQ(view->GetHorizontalInset(), 8);
  CView *content = item->GetItemContentView();
  EXPECT_EQ(content->GetX(), 8);
  EXPECT_EQ(content->GetY(), 6);
  EXPECT_EQ(content->GetVerticalInset(), 6);
  EXPECT_EQ(content->GetWidth(), 200 - 2 * 8);
  EXPECT_EQ(content->GetHeight(), 50 - 2 * 6);
  EXPECT_EQ(view->GetAlpha(), 0x80);
  EXPECT_TRUE(view->HasFrameBorder());
  EXPECT_EQ(view->GetImage(), CursorImage(kHandCursorImageId));
  EXPECT_EQ(view->GetImageWidth(), 32);
  EXPECT_EQ(item->BorderLooks[kLookHovered], 0xFF00FF00u);
  EXPECT_EQ(item->FillLooks[kLookDisabled], 0xFF0000FFu);
  EXPECT_EQ(item->GetProperties(), list);
  // The content view follows the size less twice the inset.
  view->SetWidth(100);
  EXPECT_EQ(content->GetWidth(), 100 - 2 * 8);
  item.Reset();
  FreePropertyList(list);
}

TEST_F(ItemPage, PlaceBesideAnimatesAndPlaceBelowSetsAtOnce) {
  RefPtr<CSetupItem> item = CSetupItem::Make(ContentView());
  CView *frame = item->GetView();
  frame->SetX(100);
  frame->SetY(100);
  frame->SetWidth(300);
  frame->SetHeight(200);
  RefPtr<CView> list = CView::Make(frame);
  list->SetWidth(300);
  list->SetHeight(1000);
  RefPtr<CView> row = CView::Make(list.Get());
  row->SetY(500);
  row->SetHeight(40);
  // Row's end at the frame's end less 10: list y = 0 + (300 - 10 - 640) = -350.
  item->PlaceBelow(list.Get(), row.Get(), frame, 10, kPlaceAtEnd);
  EXPECT_EQ(list->GetY(), -350);
  // Row's start at the frame's start plus 10, animated over 100 ms.
  item->PlaceBeside(list.Get(), row.Get(), frame, 10, Axis::Y, kPlaceAtStart);
  EXPECT_EQ(list->GetY(), -350);
  for (int i = 0; i < 10; ++i) {
    Advance(16);
    Pass();
  }
  EXPECT_EQ(list->GetY(), -490);
  EXPECT_EQ(list->GetX(), 0);

  // An item that goes while its placement runs gives its registry slot back.
  item->PlaceBeside(list.Get(), row.Get(), frame, 10, Axis::Y, kPlaceAtEnd);
  const INT32 slot = item->PlacementRecord().RegistryIndex;
  ASSERT_GE(slot, 0);
  item.Reset();
  ContentView()->RemoveChild(frame);
  EXPECT_EQ(GetAnimationRegistry()->Slots[slot], nullptr);
  Advance(16);
  Pass();
}

}  // namespace
