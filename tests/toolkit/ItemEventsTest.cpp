// The engine item events over the main form set with a recording Config Access driver: values
// chosen in widgets reach the working copy and the driver, nothing reaches a store before a
// save; the static items' clamps and routines; the page tick's switch; closing a form page and
// the language restored on leaving setup.
#include "EngineRowsWorld.h"
#include "boot/options/BootOptionLists.h"
#include "engine/cache/DefaultStores.h"
#include "engine/cache/PendingCacheNeeds.h"
#include "engine/cache/SettingsStore.h"
#include "engine/hooks/HookTypes.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::test {
namespace {

using namespace toolkit;

enum : EFI_QUESTION_ID {
  kChoiceQuestion = 40,
  kResetBoxQuestion = 41,
  kLanguageQuestion = 42,
  kDeleteQuestion = 43,
  kDateQuestion = 44,
  kNumericQuestion = 45,
};
constexpr UINT32 kLanguageVariable = 1;
constexpr UINT32 kDeleteBootVariable = 9;


struct Call {
  EFI_BROWSER_ACTION action;
  EFI_QUESTION_ID question;
  UINT64 value;
};

// Form 10003: an interactive one-of {5, 3, 7}, a reset-required check box, the language, the
// boot-option deletion {keep, 1, 3}, a date kept in the clock and an interactive numeric.
std::vector<UINT8> ItemEventForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(MAIN_FORM_SET_GUID, 1, 2);
  // A variable's index doubles as its store id. Counting starts at 1 because id 0 means no store,
  // which is what the date question below uses.
  for (UINT32 i = 1; i < kVariableCount; ++i) b.VarStore(kListVariableGuid, (EFI_VARSTORE_ID)i, 16, ListVariableName(i));
  b.Form(10003, 10);
  // The values are out of order on purpose of telling index from value: index 1 is 3 and index 2
  // is 7.
  b.OneOf(Question(kChoiceQuestion, 8, kPlainVariable, EFI_IFR_FLAG_CALLBACK), EFI_IFR_NUMERIC_SIZE_1)
      .OneOfOption(15, 0, EFI_IFR_TYPE_NUM_SIZE_8, 5)
      .OneOfOption(16, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3)
      .OneOfOption(17, 0, EFI_IFR_TYPE_NUM_SIZE_8, 7)
      .End();
  b.CheckBox(Question(kResetBoxQuestion, 9, kPlainVariable, EFI_IFR_FLAG_RESET_REQUIRED));
  b.OneOf(Question(kLanguageQuestion, 0, kLanguageVariable), EFI_IFR_NUMERIC_SIZE_2)
      .OneOfOption(18, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0)
      .OneOfOption(19, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
      .End();
  // A value here is the number of the boot option to delete, with 0 for keeping them all. Index 2
  // therefore means option 3.
  b.OneOf(Question(kDeleteQuestion, 0, kDeleteBootVariable), EFI_IFR_NUMERIC_SIZE_2)
      .OneOfOption(20, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0)
      .OneOfOption(21, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
      .OneOfOption(22, 0, EFI_IFR_TYPE_NUM_SIZE_16, 3)
      .End();
  b.Date(Question(kDateQuestion, 0, 0), QF_DATE_STORAGE_TIME);
  b.Numeric(Question(kNumericQuestion, 10, kPlainVariable, EFI_IFR_FLAG_CALLBACK), EFI_IFR_NUMERIC_SIZE_1, 0, 20, 1);
  b.End();
  b.End();
  return b.FormPackage();
}

class ItemEvents : public EngineRowsWorld {
 protected:
  std::vector<UINT8> Forms() override { return ItemEventForms(); }

  void SetUp() override {
    // The base class has to run first, because the code below changes the variable cache and hooks
    // into the last driver.
    EngineRowsWorld::SetUp();
    gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}, {"fr-FR", u"fr-FR", u"Francais", 0}};
    gVariableCache.Hooks = kCountingHooks;
    gValueChangedRuns = 0;
    gSettingsChanged = 0;
    gResetOnExit = 0;
    drivers_.back()->onCallback = [this](EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, UINT8,
                                         EFI_IFR_TYPE_VALUE *value, EFI_BROWSER_ACTION_REQUEST *) {
      // Just the low byte is kept, which is enough for the one-byte questions that carry the
      // callback flag.
      calls.push_back({action, question, value->u8});
      // The answer is read at call time, so a test can start refusing midway. A CHANGED call
      // always succeeds, as the value is settled by then.
      return action == EFI_BROWSER_ACTION_CHANGING ? changingAnswer : EFI_SUCCESS;
    };
    SetWorking(kPlainVariable, std::vector<UINT8>(16, 0));
    SetWorking(kLanguageVariable, {'e', 'n', '-', 'U', 'S', 0});
    gToolkit.Pages.ShownRoot = &list_;
  }
  void TearDown() override {
    for (LayoutNode *row = list_.FirstChild; row != nullptr;) {
      // The next row is read first, because freeing the row takes its links with it.
      LayoutNode *next = row->NextSibling;
      FreeControlNodeTree(row);
      row = next;
    }
    gResetOnExit = 0;
    EngineRowsWorld::TearDown();
  }

  // The value node of a row built for the question on the shown list.
  LayoutNode *ValueNode(EFI_QUESTION_ID Id) {
    // The new row goes to the end of the list, so the last sibling is the one just built. Earlier
    // rows stay until TearDown.
    BuildControlRow(&list_, Control(Id));
    LayoutNode *row = list_.FirstChild;
    while (row->NextSibling != nullptr) row = row->NextSibling;
    for (LayoutNode *n = row->FirstChild; n != nullptr; n = n->NextSibling) {
      // A row also has nodes that may lack a descriptor, so that is checked before the descriptor
      // is read.
      if (HasDescriptor(n->Descriptor) && n->Descriptor->SubKind == kSubKindValue) return n;
    }
    // This marks the test as failed but does not stop it; callers check for null before they use
    // the node.
    ADD_FAILURE() << "no value node for " << Id;
    return nullptr;
  }
  static VOID Send(NodeDescriptor *Descriptor, UINT32 Event, VOID *Detail) {
    UINT32 record[4] = {Event, 0, 0, 0};
    EngineItemEvent(Descriptor, record, Detail);
  }
  // Event 9 carries the position of the chosen option, not its value: Choose(node, 2) on the
  // options {5, 3, 7} asks for 7.
  static VOID Choose(LayoutNode *Node, UINT64 Index) { Send(Node->Descriptor, 9, &Index); }
  UINT8 Byte(UINT32 Index, UINT32 Offset) {
    // The filler differs from the values the tests expect, so a read that leaves the byte alone
    // can't pass for a match.
    UINT8 value = 0xEE;
    EXPECT_EQ(ReadCachedValue(Index, Offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  bool Stored(const char16_t *Name) {
    EFI_GUID guid = kListVariableGuid;
    UINTN size = 0;
    // With a size of 0, a variable that holds data answers EFI_BUFFER_TOO_SMALL and a missing one
    // EFI_NOT_FOUND. This tests for existence without reading the content.
    return rt()->GetVariable((CHAR16 *)Name, &guid, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL;
  }

  LayoutNode list_{};
  std::vector<Call> calls;
  EFI_STATUS changingAnswer = EFI_SUCCESS;
};

TEST_F(ItemEvents, AChosenOptionReachesTheWorkingCopyAndTheDriverAndNoStore) {
  LayoutNode *node = ValueNode(kChoiceQuestion);
  ASSERT_NE(node, nullptr);
  for (int round = 0; round < 2; ++round) {
    calls.clear();
    Choose(node, 2);
    EXPECT_EQ(Byte(kPlainVariable, 8), 7);
    // Chosen again, the same bytes are written and the driver still hears of it.
    ASSERT_EQ(calls.size(), 2u) << "round " << round;
    EXPECT_EQ(calls[0].action, EFI_BROWSER_ACTION_CHANGING);
    EXPECT_EQ(calls[0].question, kChoiceQuestion);
    EXPECT_EQ(calls[0].value, 7u);
    EXPECT_EQ(calls[1].action, EFI_BROWSER_ACTION_CHANGED);
  }
  EXPECT_GE(gValueChangedRuns, 2u);
  // Still 1 after two choices, so this works as a mark that something changed and not as a count
  // of edits.
  EXPECT_EQ(gSettingsChanged, 1);
  EXPECT_FALSE(Stored(u"V31"));
  EXPECT_EQ(gResetOnExit, 0);
}

TEST_F(ItemEvents, ARefusedChangeShowsTheOldValueAgain) {
  LayoutNode *node = ValueNode(kChoiceQuestion);
  ASSERT_NE(node, nullptr);
  Choose(node, 1);  // 3
  ASSERT_EQ(Byte(kPlainVariable, 8), 3);
  // The driver accepted 3 and now refuses 7 in its CHANGING call, so the working copy must still
  // hold 3 afterwards.
  changingAnswer = EFI_ACCESS_DENIED;
  Choose(node, 2);
  EXPECT_EQ(Byte(kPlainVariable, 8), 3);
  // The text the widget is given again is the cache's: option index 1.
  ASSERT_NE(node->Descriptor->TextCache, nullptr);
  UINT64 shown = ~0ull;
  // The cache starts with a 64-bit option index, copied out bytewise. The all-ones start value
  // can't be taken for the expected index 1, the position of value 3.
  std::memcpy(&shown, node->Descriptor->TextCache, sizeof(shown));
  EXPECT_EQ(shown, 1u);
}

TEST_F(ItemEvents, ValuesOfOtherTypesTakeTheDetailsBytes) {
  struct Case {
    EFI_QUESTION_ID question;
    UINT8 detail;
    UINT32 offset;
    UINT8 resetOnExit;
  };
  const Case cases[] = {
      {kResetBoxQuestion, 1, 9, 1},  // a reset-required check box asks for a reset
      {kNumericQuestion, 12, 10, 0},
  };
  for (const Case &c : cases) {
    // Cleared for each case, or the reset asked for by the check box would still be set when the
    // numeric expects 0.
    gResetOnExit = 0;
    calls.clear();
    LayoutNode *node = ValueNode(c.question);
    ASSERT_NE(node, nullptr);
    // The detail is 64 bits wide while the questions are one byte, so the low byte is what gets
    // stored: 12 lands at offset 10.
    UINT64 detail = c.detail;
    Send(node->Descriptor, 9, &detail);
    EXPECT_EQ(Byte(kPlainVariable, c.offset), c.detail) << c.question;
    EXPECT_EQ(gResetOnExit, c.resetOnExit) << c.question;
  }
  // Only the interactive numeric called its driver.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].question, kNumericQuestion);
  EXPECT_FALSE(gToolkit.ReadoutsPaused);
}

TEST_F(ItemEvents, ALanguageIsWrittenAtOnceAndRestoredOnLeavingSetup) {
  // This is the language that leaving setup goes back to. Choosing index 1 switches to fr-FR and
  // writes the variable at once; CleanUpGuiOnExit then returns the code to en-US.
  gDefaultStores.EntryLanguage = {'e', 'n', '-', 'U', 'S', 0};
  LayoutNode *node = ValueNode(kLanguageQuestion);
  ASSERT_NE(node, nullptr);
  Choose(node, 1);
  EXPECT_TRUE(Stored(u"V1"));
  EXPECT_STREQ(gToolkit.Pages.LanguageCode, "fr-FR");
  EXPECT_FALSE(gToolkit.Pages.RefreshAllRequested);  // served by the refresh
  CleanUpGuiOnExit();
  EXPECT_STREQ(gToolkit.Pages.LanguageCode, "en-US");
  // Back at the entry language, leaving again changes nothing.
  Choose(node, 0);
  EXPECT_STREQ(gToolkit.Pages.LanguageCode, "en-US");
  CleanUpGuiOnExit();
  EXPECT_STREQ(gToolkit.Pages.LanguageCode, "en-US");
}

TEST_F(ItemEvents, ADeletionChoiceOnTheBootVariableDeletesThatOption) {
  LayoutNode *node = ValueNode(kDeleteQuestion);
  ASSERT_NE(node, nullptr);
  Choose(node, 0);  // "keep": nothing is deleted
  EXPECT_NE(FindBootOption(3), nullptr);
  Choose(node, 2);
  EXPECT_EQ(FindBootOption(3), nullptr);
  EXPECT_NE(FindBootOption(1), nullptr);
  EXPECT_EQ(gBootOptions.Boot.size(), 2u);
}

TEST_F(ItemEvents, ADateEditSetsTheClockAtOnceAndKeepsTheTimeOfDay) {
  EFI_TIME before{};
  ASSERT_EQ(rt()->GetTime(&before, nullptr), EFI_SUCCESS);
  LayoutNode *node = ValueNode(kDateQuestion);
  ASSERT_NE(node, nullptr);
  EFI_TIME edit{};
  edit.Year = 2031;
  edit.Month = 5;
  edit.Day = 6;
  edit.Hour = 23;  // not a date part: ignored
  // For a date the detail is a whole EFI_TIME, not an index. Year, month and day are taken from
  // it, and the hour 23 is dropped in favour of the clock's own.
  Send(node->Descriptor, 9, &edit);
  EFI_TIME after{};
  ASSERT_EQ(rt()->GetTime(&after, nullptr), EFI_SUCCESS);
  EXPECT_EQ(after.Year, 2031);
  EXPECT_EQ(after.Month, 5);
  EXPECT_EQ(after.Day, 6);
  EXPECT_EQ(after.Hour, before.Hour);
}

UINTN gNotifyRuns = 0;
EFI_STATUS CountNotify(NodeDescriptor *, VOID *) {
  ++gNotifyRuns;
  return EFI_SUCCESS;
}

// A static item with a full routines block, or (Header) only the 16-byte header.
struct StaticItem {
  explicit StaticItem(UINT32 SubKind, bool Header = false) {
    const UINTN size = Header ? sizeof(StaticItemData) : sizeof(StaticItemRoutines);
    data = AllocateZeroPool(size);
    descriptor.Kind = kDescriptorStaticItem;
    descriptor.SubKind = SubKind;
    descriptor.Data = data;
    auto *header = (StaticItemData *)data;
    // The size tells the event code how much of the block exists. With the header alone there is
    // no memory behind the routine fields, so they must not be touched.
    header->BlockSize = (UINT16)size;
    if (!Header) Routines()->NotifyRoutine = (UINT64)(UINTN)CountNotify;
  }
  ~StaticItem() { FreeAndClear(&data); }
  StaticItemRoutines *Routines() { return (StaticItemRoutines *)data; }
  VOID *data;
  NodeDescriptor descriptor{};
};

// A typed number (the edit box's 64-bit value) goes into its field by the dialog's rules, and
// the field's notify routine runs once.
TEST_F(ItemEvents, ATypedDateFieldIsStoredByTheDialogsRules) {
  // The six fields have consecutive subkinds, from 65568 for the year to 65573 for the second.
  enum : UINT32 { Year = 65568, Month, Day, Hour, Minute, Second };
  struct Case {
    UINT32 field;
    UINT16 year;
    UINT8 month, day;
    UINT64 typed;
    UINT16 outYear;
    UINT8 outMonth, outDay, outHour, outMinute, outSecond;
  };
  // Date parts are pulled to the nearest limit, time parts fall back to 0. A typed year of 2100
  // becomes 2097 and 1900 becomes 1998, day 31 in April becomes 30 and month 13 becomes 12, but
  // hour 24, minute 60 and second 99 all give 0.
  const Case cases[] = {
      {Day, 2000, 2, 1, 29, 2000, 2, 29, 1, 1, 1},    // 2000 is a leap year
      {Day, 2097, 2, 1, 29, 2097, 2, 28, 1, 1, 1},    // 2097 is not
      {Day, 2021, 4, 1, 31, 2021, 4, 30, 1, 1, 1},
      {Day, 2021, 4, 9, 0, 2021, 4, 1, 1, 1, 1},
      {Year, 2020, 1, 1, 2100, 2097, 1, 1, 1, 1, 1},
      {Year, 2020, 1, 1, 1900, 1998, 1, 1, 1, 1, 1},
      {Year, 2000, 2, 29, 2001, 2001, 2, 29, 1, 1, 1},  // the year keeps the day
      {Month, 2021, 1, 31, 13, 2021, 12, 31, 1, 1, 1},
      {Month, 2021, 3, 31, 2, 2021, 2, 28, 1, 1, 1},  // the month lowers the day
      {Month, 2021, 3, 5, 0, 2021, 1, 5, 1, 1, 1},
      {Hour, 2021, 3, 5, 24, 2021, 3, 5, 0, 1, 1},
      {Hour, 2021, 3, 5, 23, 2021, 3, 5, 23, 1, 1},
      {Minute, 2021, 3, 5, 60, 2021, 3, 5, 1, 0, 1},
      {Second, 2021, 3, 5, 99, 2021, 3, 5, 1, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.typed);
    // The items edit this shared time in place. It is refilled for each case, with 1 in the time
    // parts, so a part changed by mistake shows up.
    EFI_TIME &t = gToolkit.Pages.EditedTime;
    t = EFI_TIME{};
    t.Year = c.year, t.Month = c.month, t.Day = c.day, t.Hour = 1, t.Minute = 1, t.Second = 1;
    StaticItem field(c.field);
    gNotifyRuns = 0;
    UINT64 typed = c.typed;
    Send(&field.descriptor, 9, &typed);
    EXPECT_EQ(t.Year, c.outYear);
    EXPECT_EQ(t.Month, c.outMonth);
    EXPECT_EQ(t.Day, c.outDay);
    EXPECT_EQ(t.Hour, c.outHour);
    EXPECT_EQ(t.Minute, c.outMinute);
    EXPECT_EQ(t.Second, c.outSecond);
    EXPECT_EQ(gNotifyRuns, 1u);
  }
}

TEST_F(ItemEvents, StaticItemsKeepTheirValuesAndSkipMissingRoutines) {
  UINT8 octet = 0;
  struct Case {
    UINT32 subKind;
    UINT64 detail;
    UINT8 expected;
  };
  // The limit depends on the subkind: 65595 cuts 250 to 223 and leaves 10 alone, while 65596 cuts
  // 300 to 255. Without the cut, 300 would wrap to 44 in the one-byte target.
  const Case octets[] = {{65595, 250, 223}, {65595, 10, 10}, {65596, 300, 255}, {65610, 254, 254}};
  for (const Case &c : octets) {
    StaticItem item(c.subKind);
    item.Routines()->Target = (UINT64)(UINTN)&octet;
    item.Routines()->TargetSize = 1;
    UINT64 detail = c.detail;
    Send(&item.descriptor, 9, &detail);
    EXPECT_EQ(octet, c.expected) << c.subKind << " " << c.detail;
  }
  StaticItem list(266242);
  UINT64 index = 4;
  Send(&list.descriptor, 9, &index);
  EXPECT_EQ(list.Routines()->SelectedIndex, 4);
  // A page that gave only the header has no routines to run: every event passes it over.
  for (UINT32 subKind : {65539u, 65571u, 266241u, 266242u, 65556u, 65577u}) {
    StaticItem bare(subKind, true);
    // At 16 bytes this is large enough for an event that reads a 64-bit value or a full time.
    // Nothing is compared here; the loop passes if no event follows a routine that isn't there.
    EFI_TIME detail{};
    for (UINT32 event : {3u, 9u, 13u, 23u, 26u, 28u, 31u}) Send(&bare.descriptor, event, &detail);
  }
}

// Which routine of a static item ran, and with what.
enum class Ran { None, Change, Value, Notify };
Ran gRan = Ran::None;
VOID *gRanWith = nullptr;
// Each slot of the item gets its own instance, so the recorded value names the slot that was
// called.
template <Ran Which>
EFI_STATUS Record(NodeDescriptor *, VOID *Detail) {
  gRan = Which;
  gRanWith = Detail;
  return EFI_SUCCESS;
}

TEST_F(ItemEvents, EachEventRunsTheRoutineItsItemNames) {
  struct Case {
    UINT32 event;
    UINT32 subKind;
    Ran ran;
  };
  // Event and subkind together pick the slot. 65576 runs nothing on event 27 but its notify
  // routine on 28, and 65539 reacts to event 9 but not to 1.
  const Case cases[] = {
      {3, 266241, Ran::Value},   {9, 65539, Ran::Notify},   {9, 65566, Ran::Value},  {9, 65592, Ran::Change},
      {9, 12345, Ran::Change},   {13, 266246, Ran::Notify}, {13, 65613, Ran::Notify}, {13, 65577, Ran::Value},
      {26, 65575, Ran::Notify},  {27, 65576, Ran::None},    {28, 65576, Ran::Notify}, {29, 266244, Ran::Change},
      {31, 65570, Ran::Notify},  {31, 65574, Ran::None},    {1, 65539, Ran::None},    {77, 266247, Ran::Notify},
  };
  for (const Case &c : cases) {
    StaticItem item(c.subKind);
    item.Routines()->Header.Callback = (UINT64)(UINTN)Record<Ran::Change>;
    item.Routines()->ValueRoutine = (UINT64)(UINTN)Record<Ran::Value>;
    item.Routines()->NotifyRoutine = (UINT64)(UINTN)Record<Ran::Notify>;
    gRan = Ran::None;
    UINT64 detail = 0;
    Send(&item.descriptor, c.event, &detail);
    EXPECT_EQ(gRan, c.ran) << "event " << c.event << " on " << c.subKind;
    // Closing 65577 asks its value routine with -2.
    if (c.event == 13 && c.subKind == 65577) EXPECT_EQ((INTN)gRanWith, -2);
  }
}

TEST_F(ItemEvents, TheEventTableRoutesFocusTicksAndIgnoresNoDescriptor) {
  NodeDescriptor other{kDescriptorEngineControl, kSubKindValue};
  // The descriptor to focus travels as the detail, so this event works although the item itself is
  // null.
  Send(nullptr, 30, &other);
  EXPECT_EQ(gToolkit.Pages.FocusedDescriptor, &other);
  // These codes are passed as the detail of event 23: 3001 stops the live refresh and 3002 starts
  // it again.
  UINT32 off = 3001, on = 3002;
  Send(NoDescriptor(), 23, &off);
  EXPECT_FALSE(gToolkit.LiveRefreshEnabled);
  Send(NoDescriptor(), 23, &on);
  EXPECT_TRUE(gToolkit.LiveRefreshEnabled);
  UINT64 index = 2;
  // Without a descriptor there is no question to write to, so index 2 must leave the working copy
  // at 0 and the driver uncalled.
  for (UINT32 event : {1u, 2u, 9u, 13u, 32u}) Send(NoDescriptor(), event, &index);
  EXPECT_EQ(Byte(kPlainVariable, 8), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ItemEvents, ClosingAFormAtTheTopAsksInsteadOfLeaving) {
  EXPECT_EQ(RefreshCurrentEnginePage(), EFI_NOT_FOUND);  // no page nodes yet
  // The page belongs to the fixture's form set. Its id and parent are changed below and put back
  // at the end.
  SetupPage *page = const_cast<SetupPage *>(Page());
  NodeDescriptor descriptor{kDescriptorEngineControl, kSubKindFormPage};
  descriptor.Data = page;
  LayoutNode pageNode{};
  pageNode.Descriptor = &descriptor;
  gToolkit.Pages.PageNodes.push_back(&pageNode);
  gToolkit.Pages.EnginePageId = page->PageId;
  const UINT16 parent = page->ParentPageId;
  // Parent 1 is the top level, so there is no page to go back to and the selected node stays null.
  page->ParentPageId = 1;
  EXPECT_EQ(RefreshCurrentEnginePage(), EFI_SUCCESS);
  EXPECT_EQ(gToolkit.Pages.EnginePageNode, nullptr);  // the quit question, no page selected
  // A parent above 1 is selected (here the page, renumbered 5, names itself as its parent).
  const UINT16 id = page->PageId;
  // The current id has to change along with the page's own, or the page would not be found as the
  // current one. Parent 5 then leads back to pageNode, the one node in the list.
  page->PageId = page->ParentPageId = gToolkit.Pages.EnginePageId = 5;
  EXPECT_EQ(RefreshCurrentEnginePage(), EFI_SUCCESS);
  EXPECT_EQ(gToolkit.Pages.EnginePageNode, &pageNode);
  page->PageId = id;
  page->ParentPageId = parent;
  // The list holds the address of a local node, so it must be emptied before the function returns.
  gToolkit.Pages.PageNodes.clear();
}

}  // namespace
}  // namespace vexo::test
