// The push button's owner events by configuration, its title layout and its selected look;
// the toggle switch's click halves, Enter, the image of each look and its title styles.
#include <gtest/gtest.h>

#include <cstring>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/images/ImagePackage.h"
#include "widgets/Button.h"
#include "widgets/OwnerEvent.h"
#include "widgets/ToggleSwitch.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT16 kImageA = 2560, kImageB = 2561;  // two pictures of the board's package

// Tests call the view's handlers directly and read back what the widget reports through
// RecordEvent. The event list is shared by all widgets of a test, so it is cleared after setup and
// before the action under test.
class Buttons : public WidgetWorld {
 protected:
  // T has to match the class that kind builds, as the cast is unchecked. No properties or state
  // are set here; each test chooses its own.
  template <class T>
  T *MakeKind(UINT32 kind) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, ContentView());
    EXPECT_TRUE(made);
    auto *item = static_cast<T *>(made.Get());
    item->SetEngineHandle(&descriptor_);
    item->SetCallback(RecordEvent);
    return item;  // the content view keeps it
  }
  // Reduces each event to its code and detail word, so that expected lists can be compared whole,
  // order included. An empty optional stands for an event without a detail word.
  static std::vector<std::pair<UINT32, std::optional<UINT32>>> Recorded() {
    std::vector<std::pair<UINT32, std::optional<UINT32>>> out;
    for (const OwnerEvent &e : events()) out.emplace_back(e.code, e.detailWord);
    return out;
  }
  // The picture a view shows for a package image id.
  ImageRef PackageImage(UINT16 id) {
    // Loading through a throwaway view gives a reference to compare with a widget's image. The
    // comparison relies on two loads of the same id giving equal references.
    RefPtr<CView> probe = CView::Make();
    probe->SetImageById(&kImagePackageGuid, id);
    return probe->GetImage();
  }
};

using Events = std::vector<std::pair<UINT32, std::optional<UINT32>>>;

TEST_F(Buttons, EventsFollowStateFocusabilityAndTheEventProperties) {
  enum class Act { Click, Enter, Focus, Hover };
  struct Case {
    const char *name;
    std::vector<StyleRow> rows;
    UINT32 state;
    BOOLEAN focusable;
    Act act;
    Events expected;
  };
  // The rows show what each property changes: 392 moves activation from the click to gaining the
  // focus, 399 lets Enter activate a button that cannot take the focus, and 401 turns on the
  // pointer events. With 401, activation first reports the pointer as having left. The disabled
  // state silences clicks and hovering, even with 401 set.
  const Case cases[] = {
      {"greyed click", {}, kItemDisabled, TRUE, Act::Click, {}},
      {"greyed hover", {P(401, 1)}, kItemDisabled, TRUE, Act::Hover, {}},
      {"click", {}, kItemNormal, TRUE, Act::Click, {{kEventActivate, std::nullopt}}},
      {"focus", {}, kItemNormal, TRUE, Act::Focus, {{kEventFocusGained, 1}}},
      {"activate on focus", {P(392, 1)}, kItemNormal, TRUE, Act::Focus, {{kEventActivate, std::nullopt}}},
      {"activate on focus ignores clicks", {P(392, 1)}, kItemNormal, TRUE, Act::Click, {}},
      {"not focusable", {}, kItemNormal, FALSE, Act::Enter, {}},
      {"not focusable, always send", {P(399, 1)}, kItemNormal, FALSE, Act::Enter, {{kEventActivate, std::nullopt}}},
      {"hover events on activation", {P(401, 1)}, kItemNormal, TRUE, Act::Enter,
       {{kEventPointerLeft, 1}, {kEventActivate, std::nullopt}}},
      {"hover events on entering", {P(401, 1)}, kItemNormal, TRUE, Act::Hover, {{kEventPointerEntered, 0}}},
      {"no hover events by default", {}, kItemNormal, TRUE, Act::Hover, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *button = MakeKind<CButton>(1002);
    // The table is const, so the size is added to a copy. At 120 by 30 the point 10, 10 used below
    // lies inside the button.
    std::vector<StyleRow> rows = c.rows;
    rows.push_back(P(303, 120));
    rows.push_back(P(304, 30));
    button->ApplyProperties(Props(rows));
    button->SetState(c.state);
    button->SetFocusable(c.focusable);
    CView *view = button->GetView();
    events().clear();
    switch (c.act) {
      case Act::Click: view->OnClick(10, 10, 0, view); break;
      // Enter counts as handled even when the button is not focusable and sends nothing.
      case Act::Enter: EXPECT_TRUE(view->OnKey((UINT32)EngineAction::Enter)); break;
      case Act::Focus: view->OnFocusGained(); break;
      case Act::Hover: view->OnPointerEnter(10, 10, 0, view); break;
    }
    EXPECT_EQ(Recorded(), c.expected);
    // The content view is what keeps the button, so neither pointer is used after this.
    ContentView()->RemoveChild(view);
  }
}

TEST_F(Buttons, FocusLostSendsTheHoverEndThenEvent27) {
  auto *button = MakeKind<CButton>(1002);
  button->ApplyProperties(Props({P(303, 120), P(304, 30), P(401, 1)}));
  CView *view = button->GetView();
  view->OnPointerEnter(5, 5, 0, view);
  view->OnFocusGained();
  events().clear();
  view->OnFocusLost();
  // The button is still hovered when the focus goes, so the hover ends first, and the focus event
  // follows.
  EXPECT_EQ(Recorded(), (Events{{kEventPointerLeft, 1}, {kEventFocusLost, 0}}));
  EXPECT_FALSE(button->IsHovered());
}

TEST_F(Buttons, TitleLayoutByModeAndIcons) {
  // Auto title areas: a mode-1 button without icon ids is as wide as a title-only one.
  auto *plain = MakeKind<CButton>(1002);
  // No width row (303) is given, so the button takes its width from the title.
  plain->ApplyProperties(Props({P(304, 40), P(349, 1), P(351, 200)}));
  plain->SetButtonText(u"Save Changes");
  auto *beside = MakeKind<CButton>(1002);
  beside->ApplyProperties(Props({P(304, 40), P(349, 1), P(351, 200), P(352, kButtonIconLeft), P(350, 24)}));
  beside->SetButtonText(u"Save Changes");
  // The width is measured, not written as a number, so the test does not depend on the font.
  const INT32 textWidth = plain->GetTextWidget()->GetView()->GetWidth();
  EXPECT_GT(textWidth, 0);
  EXPECT_EQ(plain->GetView()->GetWidth(), textWidth);
  EXPECT_EQ(beside->GetView()->GetWidth(), textWidth);

  // With an icon id the icon comes first and the title follows it.
  auto *icon = MakeKind<CButton>(1002);
  icon->ApplyProperties(Props({P(304, 40), P(349, 1), P(351, 200), P(352, kButtonIconLeft), P(350, 24), P(382, kImageA)}));
  icon->SetButtonText(u"Save Changes");
  // The title starts at 29, after the 24 px icon and a gap of 5, and 4 px remain behind it. A
  // title 80 px wide gives a button of 113.
  EXPECT_EQ(icon->GetView()->GetWidth(), 24 + textWidth + 9);
  EXPECT_EQ(icon->GetIconView()->GetX(), 2);
  EXPECT_EQ(icon->GetTitleArea()->GetX(), 24 + 5);
  EXPECT_EQ(icon->GetIconView()->GetY(), 40 / 2 - 24 / 2);
}

TEST_F(Buttons, TheButtonKeepsItsOwnCopyOfATitle) {
  auto *button = MakeKind<CButton>(1002);
  button->ApplyProperties(Props({P(303, 120), P(304, 30)}));
  CHAR16 temporary[8];
  StrCopy16(temporary, 8, u"Set");
  button->SetButtonText(temporary);
  // Overwriting the caller's buffer would show up in both checks below if the button or its text
  // widget still pointed into it.
  StrCopy16(temporary, 8, u"XXXXXXX");
  button->SetButtonText(nullptr);  // ignored
  EXPECT_EQ(Utf16ToUtf8(button->GetTitle()), "Set");
  EXPECT_EQ(Utf16ToUtf8(button->GetTextWidget()->GetText()), "Set");
}

TEST_F(Buttons, SelectedButNotFocusedShowsTheFocusedBackgroundFaintly) {
  auto *button = MakeKind<CButton>(1002);
  button->ApplyProperties(Props({P(303, 120), P(304, 30), P(306, 0xFF0B1533), P(336, 0xFF1CECFE)}));
  CView *view = button->GetView();
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF0B1533u);
  // The mark is set on the view, and OnMarked then has the button choose its background again.
  view->SetMarked(TRUE);
  button->OnMarked();
  // The colour is that of property 336 with its alpha lowered from 0xFF to 0x14. Gaining the focus
  // below brings back the full alpha, so focus outranks the mark.
  EXPECT_EQ(view->GetBackgroundColor(), 0x141CECFEu);
  view->OnFocusGained();
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF1CECFEu);
  view->OnFocusLost();
  view->SetMarked(FALSE);
  button->OnMarked();
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF0B1533u);
}

class Toggles : public Buttons {
 protected:
  // The caller's rows follow the 100 by 30 size, and the switch comes back focusable and enabled.
  // Tests that need it otherwise change that afterwards.
  CToggleSwitch *MakeToggle(std::initializer_list<StyleRow> rows, UINT8 on) {
    auto *toggle = MakeKind<CToggleSwitch>(1003);
    std::vector<StyleRow> all = {P(303, 100), P(304, 30)};
    all.insert(all.end(), rows.begin(), rows.end());
    toggle->ApplyProperties(Props(all));
    toggle->SetValueKind(107);
    auto *value = static_cast<UINT8 *>(AllocateZeroPool(1));
    *value = on;
    toggle->SetData(value, 1);
    toggle->SetFocusable(TRUE);
    toggle->SetState(kItemNormal);
    return toggle;
  }
};

TEST_F(Toggles, OnlyTheOtherHalfOrEnterTurnsTheSwitch) {
  struct Case {
    UINT8 on;
    INT32 x;
    Events expected;
  };
  // On the 100 px wide switch the left half means on and the right half off. A click at 10 turns
  // an off switch on, but does nothing to one already on. At exactly 50 neither state reacts. The
  // detail word is the new value, not the old one.
  const Case cases[] = {
      {0, 10, {{kEventActivate, 1}}}, {1, 10, {}}, {1, 90, {{kEventActivate, 0}}},
      {0, 90, {}},                   {0, 50, {}}, {1, 50, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "on " << (int)c.on << " x " << c.x);
    CToggleSwitch *toggle = MakeToggle({}, c.on);
    events().clear();
    toggle->GetView()->OnClick(c.x, 10, 0, toggle->GetView());
    EXPECT_EQ(Recorded(), c.expected);
  }
  CToggleSwitch *on = MakeToggle({}, 1);
  events().clear();
  // Enter has no position, so it asks for the opposite of the current value: 1 becomes 0.
  EXPECT_TRUE(on->GetView()->OnKey((UINT32)EngineAction::Enter));
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 0}}));

  CToggleSwitch *greyed = MakeToggle({}, 0);
  greyed->SetState(kItemDisabled);
  CToggleSwitch *unfocusable = MakeToggle({}, 0);
  unfocusable->SetFocusable(FALSE);
  events().clear();
  // Both switches are off and clicked in the on half, which would turn an ordinary one on, so only
  // the disabled state and the missing focusability can explain the silence.
  greyed->GetView()->OnClick(10, 10, 0, greyed->GetView());
  unfocusable->GetView()->OnClick(10, 10, 0, unfocusable->GetView());
  EXPECT_TRUE(events().empty());
}

TEST_F(Toggles, TheImageOfEachLook) {
  const EFI_GUID fileKey = {0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
  const ImageRef a = PackageImage(kImageA), b = PackageImage(kImageB);
  ASSERT_TRUE(a && b);
  // The two pictures have to differ, or a case could pass while showing the wrong one.
  ASSERT_NE(a, b);
  enum class Look { Normal, Hovered };
  struct Case {
    const char *name;
    std::vector<StyleRow> rows;
    UINT8 on;
    Look look;
    ImageRef expected;
  };
  // Property 549 gives the on image and 550 the off image; 555 and 556 are their hover
  // counterparts. The last case is off and hovered, so it takes 556, which is image B.
  const Case cases[] = {
      {"on", {P(549, kImageB), P(550, kImageA)}, 1, Look::Normal, b},
      {"off", {P(549, kImageB), P(550, kImageA)}, 0, Look::Normal, a},
      // An off switch with only the on file key shows the off package image.
      {"only 501, off", {StyleGuid(1, 501, fileKey), P(550, kImageA)}, 0, Look::Normal, a},
      // Hover images need both sides: one alone leaves the normal image.
      {"one hover side", {P(549, kImageB), P(550, kImageA), P(555, kImageB)}, 0, Look::Hovered, a},
      {"both hover sides", {P(549, kImageB), P(550, kImageA), P(555, kImageA), P(556, kImageB)}, 0, Look::Hovered, b},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *toggle = MakeKind<CToggleSwitch>(1003);
    std::vector<StyleRow> all = {P(303, 100), P(304, 30)};
    all.insert(all.end(), c.rows.begin(), c.rows.end());
    toggle->ApplyProperties(Props(all));
    auto *value = static_cast<UINT8 *>(AllocateZeroPool(1));
    *value = c.on;
    toggle->SetData(value, 1);
    toggle->SetState(kItemNormal);
    if (c.look == Look::Hovered) toggle->GetView()->OnPointerEnter(5, 5, 0, toggle->GetView());
    EXPECT_TRUE(toggle->GetSwitchView()->ShowsImage());
    EXPECT_EQ(toggle->GetSwitchView()->GetImage(), c.expected);
  }
}

TEST_F(Toggles, TitleStyles) {
  CToggleSwitch *standard = MakeToggle({}, 1);
  EXPECT_EQ(Utf16ToUtf8(standard->GetOnTitle()->GetText()), "On");
  EXPECT_EQ(Utf16ToUtf8(standard->GetOffTitle()->GetText()), "Off");
  // The on title is centred in the left half, the off title in the right half.
  const CView *onView = standard->GetOnTitle()->GetView();
  const CView *offView = standard->GetOffTitle()->GetView();
  // The centres lie at a quarter and three quarters of the width, 25 and 75. A title 20 px wide
  // would start at 15 or 65.
  EXPECT_EQ(onView->GetX(), 100 / 4 - onView->GetWidth() / 2);
  EXPECT_EQ(offView->GetX(), 3 * 100 / 4 - offView->GetWidth() / 2);

  CToggleSwitch *fan = MakeToggle({P(398, 2)}, 0);
  EXPECT_EQ(Utf16ToUtf8(fan->GetOnTitle()->GetText()), "PWM");
  EXPECT_EQ(Utf16ToUtf8(fan->GetOffTitle()->GetText()), "DC");

  // Style 0: no titles, and the properties run no look (no image yet).
  auto *bare = MakeKind<CToggleSwitch>(1003);
  bare->ApplyProperties(Props({P(303, 100), P(304, 30), P(398, 0), P(550, kImageA)}));
  EXPECT_FALSE(bare->GetOnTitle()->GetView()->IsVisible());
  EXPECT_FALSE(bare->GetOffTitle()->GetView()->IsVisible());
  EXPECT_FALSE(bare->GetSwitchView()->ShowsImage());
}

}  // namespace
