// Page containers over three focusable items: the navigation modes under the root widget and
// nested in a container, keys routed to the page and the owner's result byte, the page tick
// from its own timer or the shared one, and the 400-ms slide and fade in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "WidgetHarness.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/loop/TimerManager.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PageContainer.h"
#include "widgets/RefreshPageContainer.h"
#include "widgets/WidgetKinds.h"

#include <uefi/SimpleText.h>

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT32 L = kMessageNavigateLeft, R = kMessageNavigateRight, U = kMessageNavigateUp,
                 D = kMessageNavigateDown, T = kMessageNavigateTab;

class Pages : public WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    TscTicksPerSecond();
  }
  void TearDown() override {
    items_.clear();
    WidgetHarness::TearDown();
  }

  // A page of the kind with three focusable items side by side, directly under the root
  // widget or inside a container that records what reaches it.
  CPageContainer *Build(UINT32 kind, std::initializer_list<StyleRow> style, bool nested = false) {
    CView *parent = ContentView();
    if (nested) {
      container_ = RecordingItem::Make(ContentView()).Get();
      parent = container_->GetItemContentView();
    }
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, parent);
    EXPECT_TRUE(made && made->IsKindOf(CPageContainer::kClass));
    auto *page = static_cast<CPageContainer *>(made.Get());
    std::vector<StyleRow> rows = {P(301, 100), P(302, 50), P(303, 600), P(304, 300)};
    rows.insert(rows.end(), style.begin(), style.end());
    page->ApplyProperties(Props(rows));
    for (INT32 i = 0; i < 3; ++i) {
      RefPtr<CSetupItem> item = CSetupItem::Make(page->GetContentView());
      item->GetView()->SetX(10 + 200 * i);
      item->GetView()->SetWidth(150);
      item->GetView()->SetHeight(40);
      item->SetFocusable(TRUE);
      item->SetState(kItemNormal);
      item->RefreshFocusEntry();
      items_.push_back(item.Get());
    }
    return page;
  }
  // Drops the page (and its container) built last.
  void Discard() {
    ClearFocusChainInListeners(Manager());
    while (ContentView()->GetFirstChild() != nullptr) ContentView()->RemoveChild(ContentView()->GetFirstChild());
    items_.clear();
    container_ = nullptr;
  }
  void Focus(size_t i) { FocusViewInListeners(Manager(), items_[i]->GetView()); }
  int FocusedIndex() { return WidgetHarness::FocusedIndex(items_); }
  // The navigation messages that reached the recording container.
  std::vector<UINT32> Passed() {
    std::vector<UINT32> out;
    if (container_ == nullptr) return out;
    for (UINT32 m : container_->messages)
      if (m >= kMessageNavigateLeft && m <= kMessageNavigateEnd) out.push_back(m);
    return out;
  }
  void Bind(CSetupItem *item, NodeDescriptor *descriptor, ItemCallback callback = RecordEvent) {
    item->SetEngineHandle(descriptor);
    item->SetCallback(callback);
  }
  int Ticks(const NodeDescriptor *descriptor) {
    return (int)std::count_if(events().begin(), events().end(), [&](const OwnerEvent &e) {
      return e.code == kEventPageTick && e.descriptor == descriptor;
    });
  }
  void RunFor(UINT64 ms) {
    for (UINT64 t = 0; t < ms; t += 20) {
      Advance(20);
      Pass();
    }
  }

  RecordingItem *container_ = nullptr;  // owned by the content view
  std::vector<CSetupItem *> items_;
};

// A message sent by a focused item to the page, in a mode, under the root or nested.
struct ModeCase {
  UINT32 mode;
  bool nested;
  size_t from;
  UINT32 message;
  int focus;                    // the item focused afterwards
  std::vector<UINT32> passed;   // what reached the container
};

TEST_F(Pages, NavigationModesFilterWrapAndPassTheirMessages) {
  const ModeCase cases[] = {
      {0, true, 0, D, 1, {}},   {0, true, 0, U, 2, {}},   {0, true, 2, R, 0, {}},  {0, true, 1, T, 1, {T}},
      {1, true, 0, U, 0, {U}},  {1, true, 2, D, 2, {D}},  {1, false, 0, L, 2, {}}, {1, true, 1, L, 0, {}},
      {2, true, 1, U, 1, {}},   {2, true, 1, D, 1, {}},   {2, true, 0, L, 0, {L}}, {2, true, 2, R, 2, {R}},
      {2, true, 2, T, 0, {}},   {2, true, 0, R, 1, {}},   {3, true, 1, U, 1, {}},  {3, true, 1, D, 1, {D}},
      {3, true, 0, L, 2, {}},   {4, true, 1, U, 1, {U}},  {4, true, 1, D, 1, {}},  {5, true, 1, U, 1, {U}},
      {5, true, 1, D, 1, {D}},  {5, true, 2, R, 0, {}},   {6, true, 1, U, 1, {}},  {6, true, 1, D, 1, {}},
      {6, true, 0, L, 0, {}},   {6, false, 0, L, 2, {}},  {6, false, 1, U, 1, {}}, {7, true, 0, D, 0, {D}},
      {7, true, 0, R, 0, {R}},  {7, true, 0, T, 0, {T}},  {9, true, 0, L, 0, {L}}, {9, true, 1, U, 1, {}},
  };
  for (const ModeCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.nested ? " nested" : " under the root") << " from "
                                      << c.from << " message " << c.message);
    Build(2001, {P(353, c.mode)}, c.nested);
    Focus(c.from);
    if (container_ != nullptr) container_->messages.clear();
    const UINT32 action = c.message == L ? 1 : c.message == R ? 2 : c.message == U ? 3 : c.message == D ? 4 : 7;
    EXPECT_TRUE(items_[c.from]->OnKey(action));
    EXPECT_EQ(FocusedIndex(), c.focus);
    if (c.nested) {
      EXPECT_EQ(Passed(), c.passed);
    }
    Discard();
  }
}

TEST_F(Pages, FocusRecordsTheActiveChildAndASearchOverNothingFocusableDoesNothing) {
  CPageContainer *page = Build(2001, {P(353, 0)}, true);
  Focus(1);
  EXPECT_EQ(page->GetView()->GetLinkedView(), items_[1]->GetView());
  EXPECT_EQ(gToolkit.FocusedView, page->GetView());
  EXPECT_NE(std::find(container_->messages.begin(), container_->messages.end(), kMessageChildFocused),
            container_->messages.end());
  // The two others leave the chain of focusable views: Right wraps back to the focused item.
  items_[0]->SetFocusable(FALSE);
  items_[2]->SetFocusable(FALSE);
  EXPECT_TRUE(items_[1]->OnKey(2));
  EXPECT_EQ(FocusedIndex(), 1);
  // Nothing focusable at all: the message changes nothing.
  items_[1]->SetFocusable(FALSE);
  page->OnMessage(R);
  EXPECT_EQ(FocusedIndex(), 1);
  // 65545 repaints the page and goes on.
  container_->messages.clear();
  page->OnMessage(kMessageChildLookChanged);
  EXPECT_EQ(container_->messages, std::vector<UINT32>{kMessageChildLookChanged});
  EXPECT_TRUE(page->GetView()->IsContentDirty());
}

TEST_F(Pages, RefreshingPageWrapsEveryWayAndIgnoresTheRest) {
  Build(2010, {}, true);
  Focus(0);
  container_->messages.clear();
  for (auto [action, focus] : {std::pair{3u, 2}, {4u, 0}, {1u, 2}, {2u, 0}, {7u, 1}}) {
    EXPECT_TRUE(items_[(size_t)FocusedIndex()]->OnKey(action));
    EXPECT_EQ(FocusedIndex(), focus) << action;
  }
  EXPECT_TRUE(Passed().empty());
}

UINT32 gHandledResult = 0;

class OwnerKeys : public Pages {
 protected:
  static VOID HandleKey(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
    RecordEvent(descriptor, record, detail);
    *static_cast<UINT8 *>(detail) = (UINT8)gHandledResult;
  }
};

TEST_F(OwnerKeys, KeysNoItemTakesReachTheOwnerAndItsResultByteDecides) {
  CPageContainer *page = Build(2001, {});
  Bind(page, &descriptor_, HandleKey);
  Focus(0);
  gHandledResult = 0;
  EXPECT_FALSE(page->OnKey((UINT32)EngineAction::Escape));
  gHandledResult = 1;
  EXPECT_TRUE(page->OnKey((UINT32)EngineAction::Increase));
  // Through the focus manager: the item passes Escape on, the page gives it to its owner.
  Key(SCAN_ESC);
  PassUntilIdle();
  EXPECT_EQ(EventCodes(), (std::vector<UINT32>{13, 10, 13}));
  EXPECT_EQ(events().back().descriptor, &descriptor_);
  // Without a callback the page does not handle it.
  page->SetCallback(nullptr);
  EXPECT_FALSE(page->OnKey((UINT32)EngineAction::Escape));

  // Keys routed to the page itself walk the focus chain and wrap at its ends.
  EXPECT_TRUE(page->OnKey((UINT32)EngineAction::Left));
  EXPECT_EQ(FocusedIndex(), 2);
  EXPECT_TRUE(page->OnKey((UINT32)EngineAction::Right));
  EXPECT_EQ(FocusedIndex(), 0);
  EXPECT_TRUE(page->OnKey((UINT32)EngineAction::End));
  EXPECT_EQ(FocusedIndex(), 2);
  EXPECT_TRUE(page->OnKey((UINT32)EngineAction::Home));
  EXPECT_EQ(FocusedIndex(), 0);
}

TEST_F(Pages, EndFocusesTheLastEntryAndTheListAboveItScrollsToItsEnd) {
  CPageContainer *page = Build(2001, {});
  RefPtr<CSetupItem> list = MakeWidgetOfKind(2002, page->GetContentView());
  list->ApplyProperties(Props({P(301, 0), P(302, 60), P(303, 500), P(304, 200)}));
  std::vector<CSetupItem *> rows;
  for (int i = 0; i < 10; ++i) {
    RefPtr<CSetupItem> row = CSetupItem::Make(list->GetContentView());
    row->GetView()->SetWidth(500);
    row->GetView()->SetHeight(50);
    row->SetFocusable(TRUE);
    row->SetState(kItemNormal);
    row->RefreshFocusEntry();
    rows.push_back(row.Get());
  }
  Focus(0);
  EXPECT_TRUE(page->OnKey((UINT32)EngineAction::End));
  RunFrames(10);
  EXPECT_EQ(Focused(), rows.back()->GetView());
  EXPECT_EQ(list->GetContentView()->GetY(), 200 - 500);  // the list took End: its last row at its bottom
}

TEST_F(Pages, EachPageTicksOncePerSecondFromExactlyOneTimer) {
  NodeDescriptor own{}, shared{};
  CPageContainer *timed = Build(2001, {P(354, 10)});
  CPageContainer *plain = Build(2010, {});
  Bind(timed, &own);
  Bind(plain, &shared);
  ASSERT_NE(timed->RefreshTimer() & kCallbackTimerIdBit, 0u);
  EXPECT_EQ(plain->RefreshTimer(), 0u);
  // The shared one-second page timer reaches both pages' views.
  AddViewTimer(GetTimerManager(), timed->GetView(), 10, 0);
  AddViewTimer(GetTimerManager(), plain->GetView(), 10, 0);
  RunFor(10050);
  EXPECT_EQ(Ticks(&own), 10);
  EXPECT_EQ(Ticks(&shared), 10);

  // Styled again: the old timer is given back before a new one is taken.
  const UINT32 first = timed->RefreshTimer();
  timed->ApplyProperties(Props({P(354, 10)}));
  EXPECT_EQ(timed->RefreshTimer(), first);
  timed->ApplyProperties(Props({P(354, 0)}));
  EXPECT_EQ(timed->RefreshTimer(), 0u);
  EXPECT_FALSE(GetTimerManager()->CallbackTimers[first & ~kCallbackTimerIdBit].Active);
}

TEST_F(Pages, WithEveryCallbackTimerTakenThePageHasNoneAndNothingFails) {
  class Idle : public CGuiTimerObject {
    void OnGuiTimer() override {}
  } idle;
  while (AddCallbackTimer(GetTimerManager(), &idle, 1000) != kNoTimer) {
  }
  CPageContainer *page = Build(2001, {P(354, 10)});
  Bind(page, &descriptor_);
  EXPECT_EQ(page->RefreshTimer(), 0u);
  // Without a timer of its own it ticks from the shared one.
  AddViewTimer(GetTimerManager(), page->GetView(), 10, 0);
  RunFor(3050);
  EXPECT_EQ(Ticks(&descriptor_), 3);
  // Destroying the page gives back nothing it does not hold.
  ContentView()->RemoveChild(page->GetView());
  for (const CallbackTimerEntry &entry : GetTimerManager()->CallbackTimers) EXPECT_TRUE(entry.Active);
}

TEST_F(Pages, DestroyingAPageGivesItsTimerBack) {
  CPageContainer *page = Build(2001, {P(354, 5)});
  const UINT32 id = page->RefreshTimer();
  ASSERT_NE(id, 0u);
  ContentView()->RemoveChild(page->GetView());
  EXPECT_FALSE(GetTimerManager()->CallbackTimers[id & ~kCallbackTimerIdBit].Active);
}

TEST_F(Pages, SlidesEndAtTheFirstHomeAndLiveValuesWaitMeanwhile) {
  CPageContainer *page = Build(2001, {});
  page->StartPageSlide();
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  EXPECT_TRUE(page->IsSliding());
  RunFor(200);
  // Halfway in time, an eighth of the way in distance (t^3), from one page width to the right.
  EXPECT_GT(page->GetView()->GetX(), 100 + 500);
  EXPECT_LT(page->GetView()->GetX(), 100 + 600);
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  RunFor(260);
  EXPECT_EQ(page->GetView()->GetX(), 100);
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
  EXPECT_FALSE(page->IsSliding());

  // Moved away, it slides back to where the first slide found it.
  page->GetView()->SetX(300);
  page->GetView()->SetY(80);
  page->StartPageSlide();
  RunFor(460);
  EXPECT_EQ(page->GetView()->GetX(), 100);
  EXPECT_EQ(page->GetView()->GetY(), 50);
  EXPECT_EQ(page->HomeX(), 100);

  // A fade ends hidden with its alpha back at 255.
  page->SetFadeOut(TRUE);
  page->StartPageSlide();
  RunFor(200);
  EXPECT_TRUE(page->GetView()->IsVisible());
  EXPECT_LT(page->GetView()->GetAlpha(), 255);
  EXPECT_GT(page->GetView()->GetAlpha(), 0);
  RunFor(260);
  EXPECT_FALSE(page->GetView()->IsVisible());
  EXPECT_EQ(page->GetView()->GetAlpha(), 255);
  EXPECT_FALSE(page->FadesOut());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);

  // Stopped mid-slide, the page is put at its end at once.
  page->GetView()->SetVisible(TRUE);
  page->StartPageSlide();
  RunFor(100);
  page->StopPageSlide();
  EXPECT_EQ(page->GetView()->GetX(), 100);
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
}

TEST_F(Pages, APageDestroyedMidSlideAndARefreshingPageLetLiveValuesRun) {
  CPageContainer *page = Build(2001, {});
  page->StartPageSlide();
  RunFor(100);
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  ContentView()->RemoveChild(page->GetView());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
  RunFor(400);  // the destroyed page's animation is gone from the registry

  auto *refresh = static_cast<CRefreshPageContainer *>(Build(2010, {}));
  refresh->StartPageSlide();
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  EXPECT_TRUE(refresh->IsRefreshSliding());
  RunFor(200);
  EXPECT_GT(refresh->GetView()->GetX(), 100);
  RunFor(260);
  EXPECT_EQ(refresh->GetView()->GetX(), 100);
  EXPECT_FALSE(refresh->IsRefreshSliding());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
}

}  // namespace
