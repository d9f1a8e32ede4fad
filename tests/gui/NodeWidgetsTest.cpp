// Page trees on the harness's screen: ShowPage's first show and re-show, the refresh by dirty
// level with a subtree rebuilt once, the focus of a page shown without a focus descriptor and
// the one page tick per second, with and without a page that times itself.
#include <gtest/gtest.h>

#include <vector>

#include "GuiHarness.h"
#include "StaticNodes.h"
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/text/TextWidget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr UINT32 kPageStyle = 10, kListStyle = 11, kItemStyle = 12, kTimedPageStyle = 13;
constexpr StyleRow kStyles[] = {
    StyleValue(kPageStyle, 303, 1024), StyleValue(kPageStyle, 304, 768), StyleEnd(kPageStyle),
    StyleValue(kTimedPageStyle, 303, 1024), StyleValue(kTimedPageStyle, 304, 768), StyleValue(kTimedPageStyle, 354, 10),
    StyleEnd(kTimedPageStyle),
    StyleValue(kListStyle, 303, 600), StyleEnd(kListStyle),
    StyleValue(kItemStyle, 303, 400), StyleValue(kItemStyle, 304, 30), StyleValue(kItemStyle, 305, 0xFFFFFFFF),
    StyleEnd(kItemStyle),
    kStyleTableEnd,
};

// Static roles with texts of their own: "Setup", "Boot Order", and the year of the edited time.
constexpr UINT32 kSetupRole = 65664, kBootOrderRole = 65666, kYearRole = 65568;

// A fixed page: a page container over a list with three buttons and a year field.
struct StaticPage : StaticNodes<6> {
  explicit StaticPage(UINT32 PageStyle = kPageStyle) {
    Set(0, WidgetKind::PageContainer, 1, PageStyle, ValueKind::None);
    Set(1, WidgetKind::VerticalListContainer, 2, kListStyle, ValueKind::None);
    Set(2, WidgetKind::Button, kSetupRole, kItemStyle, ValueKind::StaticText);
    Set(3, WidgetKind::Button, kBootOrderRole, kItemStyle, ValueKind::StaticText);
    Set(4, WidgetKind::EditBox, kYearRole, kItemStyle, ValueKind::Unsigned16);
    Set(5, WidgetKind::Button, kSetupRole, kItemStyle, ValueKind::StaticText);
    nodes[0].WantsCallback = 1;
    AppendChildNode(&nodes[0], &nodes[1]);
    for (int i = 2; i < 6; ++i) AppendChildNode(&nodes[1], &nodes[i]);
    ApplyStyleTable(&nodes[0], kStyles);
  }
  CView *View(int i) const { return nodes[i].Widget != nullptr ? nodes[i].Widget->GetView() : nullptr; }
  // The first non-empty text the node's widget shows, whichever class the kind makes.
  const CHAR16 *Text(int i) const { return View(i) != nullptr ? ShownText(View(i)) : u""; }
  static const CHAR16 *ShownText(const CView *View) {
    if (const CWidget *widget = View->GetDelegate(); widget != nullptr && widget->IsKindOf(CTextWidget::kClass)) {
      const CHAR16 *text = static_cast<const CTextWidget *>(widget)->GetText();
      if (text[0] != 0) return text;
    }
    for (const CView *child = View->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
      const CHAR16 *text = ShownText(child);
      if (text[0] != 0) return text;
    }
    return u"";
  }
};

std::vector<UINT32> gEvents;
VOID RecordEvent(NodeDescriptor *, UINT32 *Record, VOID *) { gEvents.push_back(Record[0]); }

class NodeWidgets : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    GetPointerDispatcher();  // the session's dispatcher with the focus manager
    TscTicksPerSecond();
    gEvents.clear();
    gToolkit.Pages.EditedTime.Year = 2024;
  }
  void RunFor(UINT64 Milliseconds) {
    for (UINT64 t = 0; t < Milliseconds; t += 100) {
      Advance(100);
      RunGuiTimers(Manager());
    }
  }
  // The page container's reports go to the recorder (the engine's item events stand apart).
  static void Record(const StaticPage &Page) {
    static_cast<CSetupItem *>(Page.nodes[0].Widget)->SetCallback(RecordEvent);
  }
};

TEST_F(NodeWidgets, FirstShowBuildsTheWidgetsAndFocusesTheFirstEnabledEntry) {
  StaticPage page;
  Show(&page.nodes[0]);
  for (const LayoutNode &node : page.nodes) EXPECT_NE(node.Widget, nullptr);
  EXPECT_EQ(Focused(), page.View(2));
  EXPECT_EQ(std::u16string(page.Text(2)), u"Setup");
  EXPECT_EQ(std::u16string(page.Text(4)), u"2024");
  EXPECT_EQ(Repaint()->KeyTargetView, page.View(0));
  // Every node was refreshed: nothing is left dirty.
  for (const LayoutNode &node : page.nodes) EXPECT_EQ(node.DirtyLevel, kDirtyClean);
  // The focus chain follows the rows: the buttons and the year field in their order.
  Key(SCAN_DOWN);
  PassUntilIdle();
  EXPECT_EQ(Focused(), page.View(3));
}

TEST_F(NodeWidgets, ShowingTheSameRootAgainKeepsFocusAndRefreshesOnlyDirtyNodes) {
  StaticPage page;
  Show(&page.nodes[0]);
  FocusViewInListeners(Manager(), page.View(3));
  CWidget *list = page.nodes[1].Widget;
  gToolkit.Pages.EditedTime.Year = 2025;
  Show(&page.nodes[0]);
  EXPECT_EQ(Focused(), page.View(3));  // the chain was kept: no switch
  EXPECT_EQ(page.nodes[1].Widget, list);
  EXPECT_EQ(std::u16string(page.Text(4)), u"2024");  // a clean node is not refreshed
  page.nodes[4].DirtyLevel = kDirtyText;
  Show(&page.nodes[0]);
  EXPECT_EQ(std::u16string(page.Text(4)), u"2025");
}

TEST_F(NodeWidgets, ALevelEightNodeRebuildsItsSubtreeOnce) {
  StaticPage page;
  Show(&page.nodes[0]);
  CWidget *oldList = page.nodes[1].Widget;
  CWidget *oldYear = page.nodes[4].Widget;
  page.nodes[1].DirtyLevel = kDirtyRebuild;
  page.nodes[4].DirtyLevel = kDirtyRebuild;  // inside the rebuilt subtree: no second rebuild
  gToolkit.Pages.EditedTime.Year = 2030;
  RefreshNodeTree(&page.nodes[0]);
  EXPECT_NE(page.nodes[1].Widget, nullptr);
  EXPECT_NE(page.nodes[4].Widget, nullptr);
  EXPECT_NE(page.nodes[1].Widget, oldList);
  EXPECT_NE(page.nodes[4].Widget, oldYear);
  EXPECT_EQ(page.View(4)->GetParent(), static_cast<CSetupItem *>(page.nodes[1].Widget)->GetContentView());
  EXPECT_EQ(page.nodes[4].DirtyLevel, kDirtyClean);
  EXPECT_EQ(std::u16string(page.Text(4)), u"2030");
  EXPECT_EQ(page.View(1)->GetParent(), static_cast<CSetupItem *>(page.nodes[0].Widget)->GetContentView());
}

TEST_F(NodeWidgets, UpdatedValuesAreCachedAndShownByTheNextRefresh) {
  StaticPage page;
  Show(&page.nodes[0]);
  gToolkit.Pages.EditedTime.Year = 2031;
  UpdateNodeValues(&page.nodes[0]);
  EXPECT_EQ(page.nodes[4].DirtyLevel, kDirtyText);
  ASSERT_NE(page.descriptors[4].TextCache, nullptr);
  EXPECT_EQ(page.descriptors[4].TextLength, 2u);
  EXPECT_EQ(page.nodes[1].DirtyLevel, kDirtyClean);  // a list shows no value
  EXPECT_EQ(std::u16string(page.Text(4)), u"2024");
  RefreshNodeTree(&page.nodes[0]);
  EXPECT_EQ(std::u16string(page.Text(4)), u"2031");
  EXPECT_EQ(page.nodes[4].DirtyLevel, kDirtyClean);
}

TEST_F(NodeWidgets, APageTicksOnceASecondFromOneSource) {
  for (UINT32 style : {kPageStyle, kTimedPageStyle}) {
    SCOPED_TRACE(style);
    gEvents.clear();
    StaticPage page(style);
    Show(&page.nodes[0]);
    Record(page);
    RunFor(1000);
    EXPECT_EQ(gEvents, std::vector<UINT32>{kEventPageTick});
    RunFor(2000);
    EXPECT_EQ(gEvents.size(), 3u);
  }
}

// The focused button reports Enter; Esc is not a button's to report (the page passes it on).
TEST_F(NodeWidgets, EnterOnTheFocusedItemReportsItsSelection) {
  StaticPage page;
  Show(&page.nodes[0]);
  static_cast<CSetupItem *>(page.nodes[2].Widget)->SetCallback(RecordEvent);
  Key(0, u'\r');
  PassUntilIdle();
  Key(SCAN_ESC);
  PassUntilIdle();
  EXPECT_EQ(gEvents, (std::vector<UINT32>{kEventSelect}));
}

}  // namespace
