// The demo board's question rows as their real widgets, driven with the keys and the pointer:
// form 10015's one-ofs as drop-downs and its "Timeout" as an edit box, form 10029's check boxes
// as toggle switches and its range-limited numeric, form 10004's system date and time through
// their popups. What the widgets report goes through the
// item events into the working copy and the rows show it again; a value out of range is refused.
// The Tweaker form, longer than the screen, is walked with Down inside its scrolling list.
#include <gtest/gtest.h>

#include <uefi/SimpleText.h>

#include <string>

#include "BoardFormPage.h"
#include "board/data/SetupFields.h"
#include "lib/Utf16.h"
#include "widgets/DateTimeBox.h"
#include "widgets/DateTimeSteps.h"
#include "widgets/DropDown.h"
#include "widgets/EditBox.h"
#include "widgets/ToggleSwitch.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// The value node of the shown row whose question lives at the field.
LayoutNode *ValueNodeOf(LayoutNode *List, const board::SetupField &Field) {
  for (LayoutNode *row = List->FirstChild; row != nullptr; row = row->NextSibling) {
    for (LayoutNode *child = row->FirstChild; child != nullptr; child = child->NextSibling) {
      if (!HasDescriptor(child->Descriptor) || child->Descriptor->SubKind != kSubKindValue) continue;
      const auto *control = (const SetupControl *)child->Descriptor->Data;
      if (control == nullptr || control->VariableIndex != Field.variable) continue;
      if (GetQuestionOffset(QuestionOpcodeOf(control), control->HiiHandle) == Field.offset) return child;
    }
  }
  return nullptr;
}

UINT64 Cached(const board::SetupField &Field) {
  UINT64 value = 0;
  EXPECT_EQ(ReadCachedValue(Field.variable, Field.offset, Field.width, &value, FALSE), EFI_SUCCESS);
  return value;
}

class BoardQuestionRows : public BoardFormPage {
 protected:
  void SetUp() override {
    BoardFormPage::SetUp();
    // The pointer reaches the content view, as the graphical session arranges it.
    GetPointerDispatcher()->PushRootView(ContentView());
  }
  template <class T>
  T *WidgetOf(const board::SetupField &Field) {
    LayoutNode *node = ValueNodeOf(&list_, Field);
    EXPECT_NE(node, nullptr);
    if (node == nullptr || node->Widget == nullptr) return nullptr;
    return static_cast<T *>(static_cast<CSetupItem *>(node->Widget));
  }
  // One key per pass: the keyboard poll drains what follows the first key.
  void Press(UINT16 scan, CHAR16 character = 0) {
    Key(scan, character);
    PassUntilIdle();
  }
  void Focus(CSetupItem *Item) {
    FocusViewInListeners(Manager(), Item->GetView());
    PassUntilIdle();
  }
};

TEST_F(BoardQuestionRows, NumLockChosenOffWithTheKeysReachesTheWorkingCopyAndTheRow) {
  BuildMainPage(board::kFormBoot);
  Show(&page_);
  PassUntilIdle();
  auto *numLock = WidgetOf<CDropDown>(board::setup::NumLockState);
  ASSERT_NE(numLock, nullptr);
  ASSERT_EQ(Cached(board::setup::NumLockState), 1u);
  EXPECT_EQ(Utf16ToUtf8(numLock->GetShownText()), "On");

  Focus(numLock);
  Press(0, CHAR_CARRIAGE_RETURN);
  ASSERT_TRUE(numLock->IsOpen());
  Press(SCAN_UP);
  Press(0, CHAR_CARRIAGE_RETURN);
  EXPECT_FALSE(numLock->IsOpen());
  EXPECT_EQ(Cached(board::setup::NumLockState), 0u);
  EXPECT_EQ(Utf16ToUtf8(numLock->GetShownText()), "Off");
}

TEST_F(BoardQuestionRows, ACheckBoxFlippedWithAClickReachesTheWorkingCopyAndTheRow) {
  BuildMainPage(board::kFormUsb);
  Show(&page_);
  PassUntilIdle();
  const board::SetupField &field = board::setup::XhciHandOff;
  auto *toggle = WidgetOf<CToggleSwitch>(field);
  ASSERT_NE(toggle, nullptr);
  const BOOLEAN wasOn = toggle->IsOn();
  ASSERT_EQ(Cached(field), wasOn ? 1u : 0u);
  const CView *view = toggle->GetView();
  // The left half turns a switch on, the right half off.
  const INT32 x = wasOn ? view->GetAbsoluteX() + view->GetWidth() - 4 : view->GetAbsoluteX() + 4;
  Click(x, view->GetAbsoluteY() + view->GetHeight() / 2);
  PassUntilIdle();
  EXPECT_EQ(Cached(field), wasOn ? 0u : 1u);
  EXPECT_NE(toggle->IsOn(), wasOn);
}

TEST_F(BoardQuestionRows, ATimeoutTypedWithTheKeysReachesTheWorkingCopy) {
  BuildMainPage(board::kFormBoot);
  Show(&page_);
  PassUntilIdle();
  auto *timeout = WidgetOf<CEditBox>(board::kTimeout);
  ASSERT_NE(timeout, nullptr);
  Focus(timeout);
  for (int i = 0; i < 5; ++i) Press(0, CHAR_BACKSPACE);
  for (CHAR16 c : {u'3', u'0', u'0'}) Press(0, c);
  Press(0, CHAR_CARRIAGE_RETURN);
  EXPECT_EQ(Cached(board::kTimeout), 300u);
  EXPECT_EQ(Utf16ToUtf8(timeout->GetShownText()), "300");
}

TEST_F(BoardQuestionRows, AValueOutsideTheRangeIsRefusedAndTheOldTextComesBack) {
  BuildMainPage(board::kFormUsb);
  Show(&page_);
  PassUntilIdle();
  const board::SetupField &field = board::setup::UsbResetTimeout;
  auto *reset = WidgetOf<CEditBox>(field);
  ASSERT_NE(reset, nullptr);
  const UINT64 before = Cached(field);
  const std::string shown = Utf16ToUtf8(reset->GetShownText());
  EXPECT_EQ(shown, std::to_string(before));
  Focus(reset);
  for (int i = 0; i < 2; ++i) Press(0, CHAR_BACKSPACE);
  for (CHAR16 c : {u'5', u'0'}) Press(0, c);
  // The error box waits for its key: it is queued before the Enter that raises it.
  Key(0, CHAR_CARRIAGE_RETURN);
  Key(0, CHAR_CARRIAGE_RETURN);
  PassUntilIdle();
  EXPECT_EQ(Cached(field), before);
  EXPECT_EQ(Utf16ToUtf8(reset->GetEditText()), shown);
  EXPECT_EQ(Utf16ToUtf8(reset->GetShownText()), shown);
}


// The Main form's date and time take the focus; Enter opens each popup, Up steps the focused field,
// Right moves to the next, and Enter sets: the clock holds what the popup showed.
TEST_F(BoardQuestionRows, TheSystemDateAndTimeEditedThroughTheirPopupsReachTheClock) {
  BuildMainPage();
  Show(&page_);
  PassUntilIdle();
  struct Case {
    ControlType Type;
    UINTN Fields[2];  // the two fields stepped up, in field order
  };
  for (const Case &c : {Case{ControlType::Date, {kFieldDay, kFieldMonth}}, Case{ControlType::Time, {kFieldHour, kFieldMinute}}}) {
    SCOPED_TRACE((int)c.Type);
    LayoutNode *node = LastValueNode(&list_, c.Type);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(IsNodeFocusable(node));
    auto *box = static_cast<CDateTimeBox *>(static_cast<CSetupItem *>(node->Widget));
    Focus(box);
    Press(0, CHAR_CARRIAGE_RETURN);
    ASSERT_TRUE(box->IsOpen());
    const UINT32 before[2] = {box->GetWorkingField(c.Fields[0]), box->GetWorkingField(c.Fields[1])};
    Press(SCAN_UP);
    Press(SCAN_RIGHT);
    Press(SCAN_UP);
    const UINT32 first = box->GetWorkingField(c.Fields[0]), second = box->GetWorkingField(c.Fields[1]);
    EXPECT_NE(first, before[0]);
    EXPECT_NE(second, before[1]);
    Press(0, CHAR_CARRIAGE_RETURN);
    EXPECT_FALSE(box->IsOpen());
    EFI_TIME now{};
    ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
    if (c.Type == ControlType::Date) {
      EXPECT_EQ(now.Day, first);
      EXPECT_EQ(now.Month, second);
    } else {
      EXPECT_EQ(now.Hour, first);
      EXPECT_EQ(now.Minute, second);
    }
    // The row shows the clock again (the time to the minute: its seconds run on).
    char shown[16];
    if (c.Type == ControlType::Date) {
      snprintf(shown, sizeof(shown), "%02u/%02u/%04u", now.Month, now.Day, now.Year);
    } else {
      snprintf(shown, sizeof(shown), "%02u:%02u:", now.Hour, now.Minute);
    }
    EXPECT_EQ(Utf16ToUtf8(box->GetValueText()).rfind(shown, 0), 0u) << shown;
  }
}

}  // namespace

namespace {

// The bounds of a view on the screen.
gfx::Rect ScreenBounds(const CView *View) {
  float x = 0, y = 0;
  for (const CView *v = View; v != nullptr; v = v->GetParent()) {
    x += (float)v->GetX();
    y += (float)v->GetY();
  }
  return gfx::Rect::FromXYWH(x, y, (float)View->GetWidth(), (float)View->GetHeight());
}

// The Tweaker form has more rows than fit: Down from the first focusable row to the last keeps
// each focused row inside the list, which scrolls to follow it.
TEST_F(BoardQuestionRows, DownWalksTheTweakerFormWithEveryFocusedRowInsideTheList) {
  BuildMainPage(board::kFormTweaker);
  Show(&page_);
  for (int i = 0; i < 20; ++i) {
    Advance(50);
    Pass();
  }
  std::vector<CView *> order;
  FocusOrder(&page_, &order);
  ASSERT_GE(order.size(), 12u);
  const CView *listView = list_.Widget->GetView();
  const gfx::Rect list = ScreenBounds(listView);
  ASSERT_GT(ScreenBounds(order.back()).bottom, list.bottom) << "the rows fit: nothing to scroll";
  EXPECT_EQ(Focused(), order[0]);
  for (size_t i = 1; i < order.size(); ++i) {
    Press(SCAN_DOWN);
    for (int t = 0; t < 4; ++t) {
      Advance(50);
      Pass();
    }
    ASSERT_EQ(Focused(), order[i]) << i;
    const gfx::Rect row = ScreenBounds(order[i]);
    EXPECT_GE(row.top, list.top - 0.5f) << i;
    EXPECT_LE(row.bottom, list.bottom + 0.5f) << i;
  }
  const char *shots = std::getenv("VEXO_SHOT_DIR");
  if (shots != nullptr) WriteScreenPng(std::string(shots) + "/board-tweaker-last-row.png");
}

}  // namespace
