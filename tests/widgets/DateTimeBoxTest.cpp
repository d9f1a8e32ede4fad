// The date and time steppers as tables (Gregorian leap years, the day kept inside its month),
// then the date box's popup: its events in pairs, the highlight's round, Set, Cancel, Escape
// and a press elsewhere; and the time box's field texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/DateTimeBox.h"
#include "widgets/DateTimeSteps.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// Checks the stepping functions on plain arrays, then drives the date and time boxes that edit
// their values in a popup. Enter on a closed box opens the popup, Up and the stepper buttons
// change one field of the edited copy, and Enter or Set brings that copy into the box's value.
// Escape, Cancel or a press outside closes the popup and leaves the value as it was. The fixture
// builds a focused box whose callback records the events, so a test can compare both their order
// and the value left behind.
TEST(DateTimeSteps, DatesStepInsideRealMonths) {
  struct Case {
    UINT32 day, month, year;
    UINTN field;
    BOOLEAN up;
    UINT32 wantDay, wantMonth, wantYear;
  };
  // A day step wraps inside its month and carries nothing over: 28/2/2100 stepped up gives
  // 1/2/2100, not March. Years wrap between 1990 and 2100. A month or year step can also change
  // the day, as 31/1/2023 becomes 28/2/2023.
  const Case cases[] = {
      {28, 2, 2000, kFieldDay, TRUE, 29, 2, 2000},  // 2000 is a leap year
      {28, 2, 2100, kFieldDay, TRUE, 1, 2, 2100},   // 2100 is not
      {29, 2, 2024, kFieldDay, TRUE, 1, 2, 2024},   {28, 2, 2023, kFieldDay, TRUE, 1, 2, 2023},
      {1, 2, 2024, kFieldDay, FALSE, 29, 2, 2024},  {1, 2, 2023, kFieldDay, FALSE, 28, 2, 2023},
      {1, 3, 2023, kFieldDay, FALSE, 31, 3, 2023},  {1, 4, 2023, kFieldDay, FALSE, 30, 4, 2023},
      {12, 12, 2023, kFieldMonth, TRUE, 12, 1, 2023}, {12, 1, 2023, kFieldMonth, FALSE, 12, 12, 2023},
      {5, 5, 2100, kFieldYear, TRUE, 5, 5, 1990},   {5, 5, 1990, kFieldYear, FALSE, 5, 5, 2100},
      // A day past the new month's length becomes its last day.
      {31, 1, 2023, kFieldMonth, TRUE, 28, 2, 2023}, {31, 1, 2024, kFieldMonth, TRUE, 29, 2, 2024},
      {29, 2, 2024, kFieldYear, TRUE, 28, 2, 2025},
  };
  for (const Case &c : cases) {
    // The step works in place, so each case needs an array of its own, in the order day, month,
    // year.
    UINT32 fields[3] = {c.day, c.month, c.year};
    StepDateField(fields, c.field, c.up);
    EXPECT_EQ(fields[0], c.wantDay) << c.day << "/" << c.month << "/" << c.year << " field " << c.field;
    EXPECT_EQ(fields[1], c.wantMonth);
    EXPECT_EQ(fields[2], c.wantYear);
  }
}

// Each field wraps alone, without a carry: 5:59:10 with the minute stepped up is 5:00:10, and the
// hour stays 5.
TEST(DateTimeSteps, TimesWrapInsideTheirFields) {
  struct Case {
    UINT32 h, m, s;
    UINTN field;
    BOOLEAN up;
    UINT32 wh, wm, ws;
  };
  const Case cases[] = {
      {23, 10, 10, kFieldHour, TRUE, 0, 10, 10},   {0, 10, 10, kFieldHour, FALSE, 23, 10, 10},
      {5, 59, 10, kFieldMinute, TRUE, 5, 0, 10},   {5, 0, 10, kFieldMinute, FALSE, 5, 59, 10},
      {5, 10, 59, kFieldSecond, TRUE, 5, 10, 0},   {5, 10, 0, kFieldSecond, FALSE, 5, 10, 59},
  };
  for (const Case &c : cases) {
    UINT32 fields[3] = {c.h, c.m, c.s};
    StepTimeField(fields, c.field, c.up);
    EXPECT_EQ(fields[0], c.wh);
    EXPECT_EQ(fields[1], c.wm);
    EXPECT_EQ(fields[2], c.ws);
  }
}

class DateTimeBoxes : public WidgetWorld {
 protected:
  // T has to match the kind, since the static_cast is unchecked: CDateBox goes with 1010 and
  // CTimeBox with 1011. The box comes back focused and still closed.
  template <class T>
  T *MakeBox(UINT32 kind, const EFI_TIME &value) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, ContentView());
    EXPECT_TRUE(made);
    auto *box = static_cast<T *>(made.Get());
    box->SetEngineHandle(&descriptor_);
    box->SetCallback(RecordEvent);
    box->ApplyProperties(Props({P(301, 100), P(302, 100), P(303, 240), P(304, 32), P(314, 0xFF1CECFE),
                                P(527, 60), P(528, 30), P(342, 5), P(344, 10)}));
    box->SetValueKind(kind == 1010 ? 108 : 109);
    // The box gets a pool block of its own, because callers pass temporaries such as Date(...)
    // that are gone once this function returns.
    auto *copy = static_cast<EFI_TIME *>(AllocateZeroPool(sizeof(EFI_TIME)));
    *copy = value;
    box->SetData(copy, sizeof(EFI_TIME));
    box->SetFocusable(TRUE);
    box->SetState(kItemNormal);
    // Focusable and state are set first, so that the refreshed entry can take the focus asked for
    // on the next line.
    box->RefreshFocusEntry();
    FocusViewInListeners(Manager(), box->GetView());
    return box;
  }
  // Goes straight to the box's own view, even while the open popup has moved the focus to one of
  // its fields.
  static BOOLEAN Key(CSetupItem *box, EngineAction action) { return box->GetView()->OnKey((UINT32)action); }
  // The popup events as (code, detail word or 0 without detail).
  std::vector<std::pair<UINT32, UINT32>> Heard() const {
    std::vector<std::pair<UINT32, UINT32>> out;
    // Only the popup's opened and closed events carry a word worth comparing. For other codes the
    // second number is 1 when a detail pointer came along and 0 when not, which tells Set (1) from
    // Cancel (0).
    for (const OwnerEvent &e : events()) out.emplace_back(e.code, e.code == kEventPageTick ? e.detailWord.value_or(0) : (e.detail != nullptr));
    return out;
  }
  // The time part stays zero, so a time box given such a value shows 00:00:00.
  static EFI_TIME Date(UINT16 year, UINT8 month, UINT8 day) {
    EFI_TIME t = {};
    t.Year = year, t.Month = month, t.Day = day;
    return t;
  }
};

TEST_F(DateTimeBoxes, TheDatePopupEditsAndSetsTheValue) {
  CDateBox *box = MakeBox<CDateBox>(1010, Date(2024, 1, 31));
  EXPECT_EQ(Utf16ToUtf8(box->GetValueText()), "01/31/2024");
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  ASSERT_TRUE(box->IsOpen());
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldDay)), " 31 ");
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldYear)), "2024");
  EXPECT_EQ(Focused(), box->GetFieldView(kFieldDay));
  // With three fields, three steps to the right take the highlight once round and back to the day.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Key(box, EngineAction::Right));
  EXPECT_EQ(box->GetHighlightedField(), kFieldDay);
  EXPECT_TRUE(box->GetFieldView(kFieldDay)->HasFrameBorder());
  EXPECT_TRUE(Key(box, EngineAction::Right));  // to the month
  EXPECT_TRUE(Key(box, EngineAction::Up));     // February: the 31st becomes the 29th
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldMonth)), " 02 ");
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldDay)), " 29 ");
  // Enter in the open popup acts as Set: the activation with the new value comes between the
  // opened and the closed event.
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(Heard(), (std::vector<std::pair<UINT32, UINT32>>{{kEventPageTick, kPopupOpened},
                                                             {kEventActivate, 1},
                                                             {kEventPageTick, kPopupClosed}}));
  // Index 1 is the activation. Its detail is read after the popup has closed, so it has to point
  // at storage that outlives the popup.
  const auto *value = static_cast<const EFI_TIME *>(events()[1].detail);
  EXPECT_EQ(value->Day, 29);
  EXPECT_EQ(value->Month, 2);
  EXPECT_EQ(value->Year, 2024);
  EXPECT_EQ(Focused(), box->GetView());
}

TEST_F(DateTimeBoxes, EscapeAPressElsewhereAndCancelSetNothing) {
  CDateBox *box = MakeBox<CDateBox>(1010, Date(2023, 6, 15));
  using Heard_ = std::vector<std::pair<UINT32, UINT32>>;
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  // Raises the edited day from 15 to 16. Escape must drop that, which the last check of this test
  // sees as a day still at 15.
  EXPECT_TRUE(Key(box, EngineAction::Up));
  EXPECT_TRUE(Key(box, EngineAction::Escape));
  CView *outside = AddView(600, 500, 50, 50);
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  box->GetView()->OnClickedElsewhere(5, 5, 0, box->GetPopupView());  // inside: stays open
  EXPECT_TRUE(box->IsOpen());
  // The last argument, the view that was pressed, decides: the coordinates are the same as in the
  // call that left the popup open.
  box->GetView()->OnClickedElsewhere(5, 5, 0, outside);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  CView *cancel = box->GetPopupButton(kCancelButton)->GetView();
  cancel->OnClick(5, 5, 0, cancel);
  // One row for each way out: Escape and the press elsewhere send just the opened and closed pair,
  // while Cancel puts an activation without a value between them.
  EXPECT_EQ(Heard(), (Heard_{{kEventPageTick, kPopupOpened}, {kEventPageTick, kPopupClosed},
                             {kEventPageTick, kPopupOpened}, {kEventPageTick, kPopupClosed},
                             {kEventPageTick, kPopupOpened}, {kEventActivate, 0}, {kEventPageTick, kPopupClosed}}));
  EXPECT_EQ(static_cast<const EFI_TIME *>(box->GetData())->Day, 15);
}

TEST_F(DateTimeBoxes, TheTimeFieldsAndTheirSteppers) {
  EFI_TIME time = {};
  time.Hour = 23, time.Minute = 59, time.Second = 7;
  CTimeBox *box = MakeBox<CTimeBox>(1011, time);
  EXPECT_EQ(Utf16ToUtf8(box->GetValueText()), "23:59:07");
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldHour)), " 23 ");
  // The last field has no blanks around it, unlike the hour and the minute; the year of the date
  // popup is the same.
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldSecond)), "07");
  // The minute's up stepper: 59 wraps to 0 and the hour stays.
  CView *minuteUp = box->GetPopupButton((UINTN)kUpFirst + (UINTN)kFieldMinute)->GetView();
  minuteUp->OnClick(5, 5, 0, minuteUp);
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldMinute)), " 00 ");
  EXPECT_EQ(Utf16ToUtf8(box->GetFieldText(kFieldHour)), " 23 ");
  CView *set = box->GetPopupButton(kSetButton)->GetView();
  set->OnClick(5, 5, 0, set);
  // Fetched after Set, so the check reads what the box holds now: 23:59:07 with its minute wrapped
  // is 23:00:07.
  const auto *value = static_cast<const EFI_TIME *>(box->GetData());
  EXPECT_EQ(value->Hour, 23);
  EXPECT_EQ(value->Minute, 0);
  EXPECT_EQ(value->Second, 7);
}

}  // namespace

namespace {

// The entry fields on screen: a date box with its popup open, a time box and a clock label.
TEST_F(DateTimeBoxes, TheOpenDatePopupOnScreen) {
  CTimeBox *time = MakeBox<CTimeBox>(1011, Date(2024, 3, 7));
  // MakeBox puts each box at the same place, so the two are moved apart to keep them from covering
  // each other.
  time->GetView()->SetY(60);
  CDateBox *box = MakeBox<CDateBox>(1010, Date(2024, 3, 7));
  box->GetView()->SetY(140);
  RefPtr<CSetupItem> clock = MakeWidgetOfKind(1015, ContentView());
  clock->ApplyProperties(Props({P(301, 800), P(302, 10), P(303, 180), P(304, 48)}));
  EXPECT_TRUE(Key(box, EngineAction::Enter));
  // Settles the opened popup first. The 200 ms after it let timed work such as the clock's tick
  // come due, and the last pass handles it before the texts are read.
  PassUntilIdle();
  Advance(200);
  Pass();
  const std::vector<std::string> texts = Texts();
  // The padded texts and the year come from the popup's fields, and 00:00:00 from the time box,
  // whose value has only a date.
  for (const char *wanted : {"Set", "Cancel", " 07 ", " 03 ", "2024", "00:00:00"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
  }
  const char *shots = std::getenv("VEXO_SHOT_DIR");
  // Without the variable the picture goes to the test's temporary folder, so the write is checked
  // in either case.
  const std::filesystem::path folder = shots != nullptr ? std::filesystem::path(shots) : TempDir();
  EXPECT_TRUE(WriteScreenPng(folder / "widgets-date-popup.png"));
}

}  // namespace
