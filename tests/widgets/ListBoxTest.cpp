// The list box: ten rows of fifteen and the scroll that brings row 10 in, the keys with and
// without wrap, the hidden third option, coloured option texts, a list rebuilt shorter, and the
// focusable flag around plus. Then the drop-down's key scripts, a click on a row, the status
// line and a drop-down that goes away while open.
#include <gtest/gtest.h>

#include "OptionListFixtures.h"
#include "WidgetWorld.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"
#include "widgets/DropDown.h"
#include "widgets/ListBox.h"
#include "widgets/OptionText.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// Drives the list box and the drop-down through key actions and clicks, then compares the events
// they send with their rows, focus and geometry. ListBoxes builds a widget by kind number, binds
// it to the shared descriptor and the recording callback, then gives it options followed by a
// selected index; DropDowns inherits those steps and adds its own maker. Events pile up in one
// recorder per test, so a test with several phases clears it before the next expectation.
// Drop-down tests also watch the global gToolkit.LiveRefreshEnabled, which is off while a
// drop-down is open.
constexpr const char16_t *kFifteen[] = {u"Option 0",  u"Option 1",  u"Option 2",  u"Option 3", u"Option 4",
                                        u"Option 5",  u"Option 6",  u"Option 7",  u"Option 8", u"Option 9",
                                        u"Option 10", u"Option 11", u"Option 12", u"Option 13", u"Option 14"};

class ListBoxes : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so without this check
    // the rest would run on a half-built world.
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
  }
  // The cast to T is unchecked, so the kind number and T must name the same class. Value kind and
  // display format are set here, before the callers hand over options and index.
  template <class T>
  T *MakeKind(UINT32 kind, std::initializer_list<StyleRow> rows) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, ContentView());
    EXPECT_TRUE(made);
    auto *item = static_cast<T *>(made.Get());
    item->SetEngineHandle(&descriptor_);
    item->SetCallback(RecordEvent);
    item->ApplyProperties(Props(rows));
    item->SetValueKind(106);
    item->SetDisplayFormat(202);
    return item;  // the content view keeps it
  }
  // The options go in before the index, so the index refers to a row that exists. The 8 is the
  // byte size of that index, a UINT64.
  CListBox *MakeList(OptionListRecord *options, UINT64 selected = 0) {
    auto *box = MakeKind<CListBox>(1004, {P(301, 100), P(302, 100), P(303, 300)});
    box->SetValue(options);
    box->SetData(OptionIndex(selected), 8);
    box->SetFocusable(TRUE);
    return box;
  }
  static OptionListRecord *Fifteen() {
    return OptionTexts({kFifteen[0], kFifteen[1], kFifteen[2], kFifteen[3], kFifteen[4], kFifteen[5],
                        kFifteen[6], kFifteen[7], kFifteen[8], kFifteen[9], kFifteen[10], kFifteen[11],
                        kFifteen[12], kFifteen[13], kFifteen[14]});
  }
  // Moves virtual time by 8 x 16 = 128 ms, with a pass after each step so an animated scroll can
  // advance and finish. Positions read without this may be those of a scroll still under way.
  void Settle() {
    for (int i = 0; i < 8; ++i) {
      Advance(16);
      Pass();
    }
  }
  // Calls the view's key handler directly. The result tells whether the key was handled, not
  // whether anything changed: Up on row 0 is TRUE as well.
  static BOOLEAN Key(CSetupItem *item, EngineAction action) { return item->GetView()->OnKey((UINT32)action); }
  // Reduces each event to its code and optional detail word, so a whole sequence compares at once,
  // order included. An event without detail stays nullopt and is not mistaken for option index 0.
  std::vector<std::pair<UINT32, std::optional<UINT32>>> Recorded() const {
    std::vector<std::pair<UINT32, std::optional<UINT32>>> out;
    for (const OwnerEvent &e : events()) out.emplace_back(e.code, e.detailWord);
    return out;
  }
};

using Events = std::vector<std::pair<UINT32, std::optional<UINT32>>>;
const std::optional<UINT32> kNone = std::nullopt;

TEST_F(ListBoxes, FifteenOptionsShowTenRowsAndDownScrollsTheEleventhIn) {
  CListBox *box = MakeList(Fifteen());
  ASSERT_EQ(box->GetRowCount(), 15u);
  const INT32 row = box->RowTextHeight();
  ASSERT_GT(row, 0);
  EXPECT_EQ(box->GetVisibleRows(), 10);
  EXPECT_EQ(box->GetView()->GetHeight(), 10 * row + 8);
  box->GetView()->OnFocusGained();
  // Rows count from 0, so nine steps end on row 9, the last of the ten visible ones; the next Down
  // is the first that needs a scroll.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(Key(box, EngineAction::Down));
  EXPECT_EQ(box->GetFocusedRow(), 9);
  Settle();
  CView *content = box->GetItemContentView();
  // Row and content view have different parents, so their edges are compared in absolute
  // coordinates.
  const INT32 contentBottom = content->GetAbsoluteY() + content->GetHeight();
  EXPECT_EQ(box->GetListView()->GetY(), 0);  // rows 0-9 fit
  EXPECT_TRUE(Key(box, EngineAction::Down));
  Settle();
  const CView *tenth = box->GetRow(10)->GetContentView();
  // The scroll stops with the row's bottom edge ShadowMargin above the content's bottom, not flush
  // with it.
  EXPECT_EQ(tenth->GetAbsoluteY() + tenth->GetHeight(), contentBottom - box->ShadowMargin);
  EXPECT_TRUE(events().empty());  // moving the focus chooses nothing
}

TEST_F(ListBoxes, ArrowsStopAtTheEndsWhilePlusAndMinusWrapAndChoose) {
  CListBox *box = MakeList(Fifteen());
  EXPECT_TRUE(Key(box, EngineAction::Up));
  EXPECT_EQ(box->GetFocusedRow(), 0);
  EXPECT_TRUE(Key(box, EngineAction::End));
  EXPECT_TRUE(Key(box, EngineAction::Down));
  EXPECT_EQ(box->GetFocusedRow(), 14);
  EXPECT_TRUE(events().empty());
  // Plus wraps from 14 to 0 and minus from 0 back to 14, each sending its new index. Enter then
  // sends the focused row without moving, which gives 0, 14, 14.
  EXPECT_TRUE(Key(box, EngineAction::Increase));
  EXPECT_EQ(box->GetFocusedRow(), 0);
  EXPECT_EQ(box->GetSelectedIndex(), 0);
  EXPECT_TRUE(Key(box, EngineAction::Decrease));
  EXPECT_EQ(box->GetSelectedIndex(), 14);
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 0}, {kEventActivate, 14}, {kEventActivate, 14}}));
  EXPECT_TRUE(box->GetView()->IsFocusable());  // plus leaves a focusable list focusable
  EXPECT_FALSE(Key(box, EngineAction::Left));  // not a list key

  // A list that is not focusable still chooses with plus, and stays unfocusable.
  box->SetFocusable(FALSE);
  events().clear();
  // Plus wraps from 14 to 0 and sends it. The Enter after it is handled but sends nothing, because
  // the list is not focusable, so a single event is left.
  EXPECT_TRUE(Key(box, EngineAction::Increase));
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 0}}));
  EXPECT_FALSE(box->GetView()->IsFocusable());

  // Without a callback nothing is sent.
  box->SetFocusable(TRUE);
  box->SetCallback(nullptr);
  events().clear();
  EXPECT_TRUE(Key(box, EngineAction::Increase));
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  EXPECT_TRUE(Key(box, EngineAction::Escape));
  EXPECT_TRUE(events().empty());
}

TEST_F(ListBoxes, EscapeCancelsAndMovesTheFocusLookBackToTheSelectedRow) {
  CListBox *box = MakeList(Fifteen(), 3);
  box->GetView()->OnFocusGained();
  EXPECT_TRUE(box->GetRow(3)->IsFocused());
  EXPECT_TRUE(Key(box, EngineAction::Down));
  EXPECT_TRUE(box->GetRow(4)->IsFocused());
  box->SetFocusable(FALSE);
  EXPECT_TRUE(Key(box, EngineAction::Escape));
  EXPECT_TRUE(events().empty());  // not focusable: no event 13
  EXPECT_TRUE(box->GetRow(3)->IsFocused());
  EXPECT_FALSE(box->GetRow(4)->IsFocused());
  // Only the look went back to the selected row 3; the focused index stays at 4. The two may
  // differ after Escape, so one cannot stand in for the other.
  EXPECT_EQ(box->GetFocusedRow(), 4);
  box->SetFocusable(TRUE);
  EXPECT_TRUE(Key(box, EngineAction::Escape));
  EXPECT_EQ(Recorded(), (Events{{kEventCancel, kNone}}));
}

TEST_F(ListBoxes, AHiddenThirdOptionLeavesTwoRowsAndInertPaging) {
  CListBox *box = MakeList(OptionTexts({u"Disabled", u"Enabled", u"[:N00_______]"}));
  EXPECT_TRUE(box->HasHiddenThird());
  EXPECT_EQ(box->GetRowCount(), 2u);
  EXPECT_TRUE(Key(box, EngineAction::End));
  EXPECT_EQ(box->GetFocusedRow(), 1);
  // Paging is tried from the end it could leave: PageUp on row 1 here, PageDown on row 0 below.
  // Both are handled and neither moves.
  EXPECT_TRUE(Key(box, EngineAction::PageUp));
  EXPECT_EQ(box->GetFocusedRow(), 1);
  EXPECT_TRUE(Key(box, EngineAction::Increase));
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 0}}));
  EXPECT_TRUE(Key(box, EngineAction::PageDown));
  EXPECT_EQ(box->GetFocusedRow(), 0);

  // A third text that is too short is an ordinary option.
  CListBox *three = MakeList(OptionTexts({u"A", u"B", u"[:N00]"}));
  EXPECT_EQ(three->GetRowCount(), 3u);
}

TEST_F(ListBoxes, ColouredOptionTextsShowTheirCharactersInTheirColours) {
  // The count field is hexadecimal: 10 means 16 characters, but only the 3 of "Hot" are there. The
  // text colour comes next, then the background colour.
  CListBox *box = MakeList(OptionTexts({u"[:C|10|FFFF0037|FF102040|Hot", u"[:C|00|FFFFFFFF|FF000000|Gone", u"[:C05"}));
  ASSERT_EQ(box->GetRowCount(), 3u);
  // n = 16 runs past the text: the row shows what there is.
  EXPECT_EQ(Utf16ToUtf8(box->GetRow(0)->GetText()), "Hot");
  EXPECT_EQ(box->GetRow(0)->Colors[kTextNormal], 0xFFFF0037u);
  EXPECT_EQ(box->GetRow(0)->Colors[kBackgroundNormal], 0xFF102040u);
  EXPECT_EQ(box->GetRow(1)->GetTextLength(), 0);  // n = 0: the row keeps its (empty) text
  EXPECT_EQ(Utf16ToUtf8(box->GetRow(2)->GetText()), "[:C05");  // too short to be coloured
}

TEST_F(ListBoxes, ARebuiltShorterListHidesAndIgnoresTheRowsPastItsCount) {
  CListBox *box = MakeList(OptionTexts({u"A", u"B", u"C", u"D", u"E"}));
  // Fetched while five rows exist and kept across the rebuild: rows past the new count are hidden,
  // not destroyed, and the same object shows "E" once the list grows again.
  CValueLabel *fifth = box->GetRow(4);
  box->SetValue(OptionTexts({u"One", u"Two", u"Three"}));
  ASSERT_EQ(box->GetRowCount(), 3u);
  EXPECT_EQ(Utf16ToUtf8(box->GetRow(2)->GetText()), "Three");
  EXPECT_EQ(fifth->GetState(), kItemHidden);
  EXPECT_FALSE(fifth->GetView()->IsVisible());
  EXPECT_TRUE(Key(box, EngineAction::End));
  EXPECT_EQ(box->GetFocusedRow(), 2);
  // Calling OnClick directly reaches the row even though it is invisible, so the list itself has
  // to ignore a row past its count.
  fifth->GetView()->OnClick(5, 5, 0, fifth->GetView());
  EXPECT_TRUE(events().empty());
  box->GetRow(1)->GetView()->OnClick(5, 5, 0, box->GetRow(1)->GetView());
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 1}}));
  // Growing again shows the hidden rows.
  box->SetValue(OptionTexts({u"A", u"B", u"C", u"D", u"E"}));
  EXPECT_EQ(fifth->GetState(), kItemNormal);
  EXPECT_EQ(Utf16ToUtf8(fifth->GetText()), "E");
}

class DropDowns : public ListBoxes {
 protected:
  // Follows the same order as MakeList, options before index, and ends in the normal state, which
  // tests of hidden or greyed drop-downs change afterwards.
  CDropDown *MakeDropDown(OptionListRecord *options, UINT64 selected) {
    auto *drop = MakeKind<CDropDown>(1008, {P(301, 100), P(302, 100), P(303, 400), P(304, 40), P(512, 24), P(513, 24)});
    drop->SetValue(options);
    drop->SetData(OptionIndex(selected), 8);
    drop->SetFocusable(TRUE);
    drop->SetState(kItemNormal);
    return drop;
  }
  static OptionListRecord *Five() { return OptionTexts({u"Auto", u"Low", u"Medium", u"High", u"Turbo"}); }
};

TEST_F(DropDowns, EnterDownDownEnterChoosesTwoBelowTheSelectedOne) {
  CDropDown *drop = MakeDropDown(Five(), 1);
  EXPECT_EQ(Utf16ToUtf8(drop->GetShownText()), "Low");
  // The first Enter only opens the list, with the focus on the selected row 1. Two Downs lead to
  // row 3, and the second Enter sends 3 and closes.
  EXPECT_TRUE(Key(drop, EngineAction::Enter));
  EXPECT_TRUE(drop->IsOpen());
  EXPECT_TRUE(drop->GetList()->GetView()->IsVisible());
  // This flag is global, so each way of closing has to turn it back on, or live values would stay
  // frozen after the list is gone.
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  EXPECT_TRUE(Key(drop, EngineAction::Down));
  EXPECT_TRUE(Key(drop, EngineAction::Down));
  EXPECT_TRUE(Key(drop, EngineAction::Enter));
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 3}}));
  EXPECT_EQ(events()[0].descriptor, &descriptor_);
  EXPECT_FALSE(drop->IsOpen());
  EXPECT_FALSE(drop->GetList()->GetView()->IsVisible());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
}

TEST_F(DropDowns, PlusOnTheLastOptionChoosesTheFirstWithoutOpening) {
  CDropDown *drop = MakeDropDown(Five(), 4);
  EXPECT_TRUE(Key(drop, EngineAction::Increase));
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 0}}));
  EXPECT_FALSE(drop->IsOpen());
  // The owner binds the new index: the label follows.
  drop->SetData(OptionIndex(0), 8);
  EXPECT_EQ(Utf16ToUtf8(drop->GetShownText()), "Auto");
}

TEST_F(DropDowns, EscapeAndLeftCloseWithoutAChoice) {
  CDropDown *drop = MakeDropDown(Five(), 0);
  // One drop-down serves all three rounds, so each Enter also shows that it can be opened again
  // after the previous closer. Left is handled here, though a bare list box refuses it, and Escape
  // sends no cancel event, though a focusable list box does.
  for (EngineAction closer : {EngineAction::Escape, EngineAction::Left, EngineAction::Right}) {
    EXPECT_TRUE(Key(drop, EngineAction::Enter));
    EXPECT_TRUE(Key(drop, EngineAction::Down));
    EXPECT_TRUE(drop->IsOpen());
    EXPECT_TRUE(Key(drop, closer));
    EXPECT_FALSE(drop->IsOpen());
  }
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
}

TEST_F(DropDowns, AClickOnTheButtonOpensAndAClickOnARowChoosesIt) {
  CDropDown *drop = MakeDropDown(Five(), 0);
  Pass();
  CView *button = drop->GetButton()->GetView();
  Click(button->GetAbsoluteX() + 5, button->GetAbsoluteY() + 5);
  // Click works on screen coordinates, so passes must run until the input is dealt with before the
  // open state is read.
  PassUntilIdle();
  // Fatal on purpose: the row's position below means nothing unless the list is open.
  ASSERT_TRUE(drop->IsOpen());
  CView *row = drop->GetList()->GetRow(2)->GetView();
  Click(row->GetAbsoluteX() + 20, row->GetAbsoluteY() + row->GetHeight() / 2);
  PassUntilIdle();
  EXPECT_EQ(Recorded(), (Events{{kEventActivate, 2}}));
  EXPECT_FALSE(drop->IsOpen());
}

TEST_F(DropDowns, AStatusQuestionIsAColouredLineWithoutButtonOrFrame) {
  // The third text replaces the selected option in the label: "Alert" shows although index 0 is
  // "Normal". Its 05 limits the text to five characters, which drops the "!", and it is not
  // counted as a row.
  CDropDown *drop = MakeDropDown(OptionTexts({u"Normal", u"Failed", u"[:S 05 R    ]Alert!"}), 0);
  EXPECT_TRUE(drop->IsStatusMode());
  EXPECT_EQ(Utf16ToUtf8(drop->GetShownText()), "Alert");
  EXPECT_EQ(drop->GetLabel()->GetView()->GetForegroundColor(), kStatusRed);
  EXPECT_FALSE(drop->GetButton()->GetView()->IsVisible());
  EXPECT_FALSE(drop->GetView()->HasFrameBorder());
  EXPECT_FALSE(drop->GetView()->HasFrameShadow());
  EXPECT_EQ(drop->GetList()->GetRowCount(), 2u);
  // An ordinary list again: the frame, the button and the colours come back.
  drop->SetValue(Five());
  drop->SetData(OptionIndex(2), 8);
  EXPECT_FALSE(drop->IsStatusMode());
  EXPECT_EQ(Utf16ToUtf8(drop->GetShownText()), "Medium");
  EXPECT_TRUE(drop->GetButton()->GetView()->IsVisible());
  EXPECT_TRUE(drop->GetView()->HasFrameBorder());
  EXPECT_EQ(drop->GetLabel()->GetView()->GetForegroundColor(), kDropDownTextColor);
}

TEST_F(DropDowns, ADropDownThatGoesAwayWhileOpenLetsLiveValuesRefreshAgain) {
  CDropDown *hidden = MakeDropDown(Five(), 0);
  EXPECT_TRUE(Key(hidden, EngineAction::Enter));
  // Hiding has to close the list as well. The flag is back on before the second half, so the FALSE
  // seen there comes from the second drop-down.
  hidden->SetState(kItemHidden);
  EXPECT_FALSE(hidden->IsOpen());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);

  CDropDown *removed = MakeDropDown(Five(), 0);
  EXPECT_TRUE(Key(removed, EngineAction::Enter));
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  // The content view was what kept the drop-down, so the pointer is not used after this and only
  // the global flag is checked.
  ContentView()->RemoveChild(removed->GetView());
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
}

TEST_F(DropDowns, AGreyedDropDownIgnoresClicks) {
  CDropDown *drop = MakeDropDown(Five(), 0);
  drop->SetState(kItemDisabled);
  // The click goes straight to the handler, so it is the disabled state that keeps the list
  // closed.
  drop->GetView()->OnClick(5, 5, 0, drop->GetView());
  EXPECT_FALSE(drop->IsOpen());
}

}  // namespace
