// The save confirmation's change list over a small form set of the main form-set GUID in the
// variable cache: which changes make a line and how, the pending log, the lists' fill with 300
// changes, and Ok's write of "BiosEventLog".
#include <gtest/gtest.h>

#include <string>

#include "cache/CacheWorld.h"
#include "engine/core/Memory.h"
#include "engine/forms/MainFormSet.h"
#include "lib/Utf16.h"
#include "pages/PageRoutines.h"
#include "pages/PagesState.h"
#include "pages/changes/ChangeText.h"
#include "pages/savechanges/ChangeLines.h"
#include "pages/savechanges/EventLog.h"
#include "pages/savechanges/SaveChangesPage.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/ValueRecord.h"
#include "toolkit/session/GraphicalSession.h"

namespace vexo::pages {
namespace {

using test::CacheQuestion;

constexpr EFI_STRING_ID kSameA = 301, kSameB = 302, kOther = 303;
constexpr UINT32 kSetup = 0;
constexpr UINTN kManyQuestions = 300;

class ChangeList : public test::CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    toolkit::ResetToolkitState();
    ResetPagesState();
    fwbuild::StringPackageBuilder own({"en-US"});
    own.ReserveThrough(4);
    EXPECT_EQ(own.Add(u"Enabled"), 5);
    EXPECT_EQ(own.Add(u"Disabled"), 6);
    gStartup.OwnHiiHandle = PublishStrings(own);
    formSetGuid = MAIN_FORM_SET_GUID;
    SetPlatformLang("en-US");
  }
  void TearDown() override {
    ReleaseSaveChangesPage();
    ReleaseLastModifiedPage();
    FreeChangeLines();
    FreePendingLog();
    toolkit::ResetToolkitState();
    ResetPagesState();
    CacheWorld::TearDown();
  }

  static EFI_IFR_TYPE_VALUE Byte(UINT8 v) {
    EFI_IFR_TYPE_VALUE value{};
    value.u8 = v;
    return value;
  }

  // The questions are on forms 2 and 3 (a run-time form set's first form is its hosted top
  // level, which is not compared): Setup[0] a one-of with two options of one text, Setup[1] 31
  // in hexadecimal, Setup[2] 31 in decimal (also on form 3), Setup[3] a hidden and Setup[4] a
  // grayed-out check box, Setup[6] a string of 4 characters; with many, 300 numerics over
  // Setup[14].
  void BuildForms(fwbuild::IfrBuilder &b) override {
    b.End();
    b.Form(2, 11);
    b.OneOf(CacheQuestion(1, 0, 1), EFI_IFR_NUMERIC_SIZE_1, 0, 0, 0)
        .OneOfOption(kSameA, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .OneOfOption(kSameB, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .OneOfOption(kOther, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
        .End();
    b.Numeric(CacheQuestion(2, 1, 1), EFI_IFR_NUMERIC_SIZE_1 | EFI_IFR_DISPLAY_UINT_HEX, 0, 255, 1, fwbuild::Scope::Open)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, Byte(31))
        .End();
    Decimal(b);
    b.SuppressIf().True();
    b.CheckBox(CacheQuestion(4, 3, 1));
    b.End();
    b.GrayOutIf().True();
    b.CheckBox(CacheQuestion(5, 4, 1));
    b.End();
    b.String(CacheQuestion(6, 6, 1), 0, 4);
    b.Numeric(CacheQuestion(7, 16, 1), EFI_IFR_NUMERIC_SIZE_8 | EFI_IFR_DISPLAY_UINT_DEC, 0, ~0ull, 1);
    b.Numeric(CacheQuestion(8, 24, 1), EFI_IFR_NUMERIC_SIZE_1 | EFI_IFR_DISPLAY_INT_DEC, 0, 255, 1);
    for (UINTN i = 0; many && i < kManyQuestions; ++i) {
      b.Numeric(CacheQuestion((EFI_QUESTION_ID)(10 + i), 14, 1), EFI_IFR_NUMERIC_SIZE_1, 0, 255, 1);
    }
    b.End();
    b.Form(3, 12);
    Decimal(b);
  }
  static void Decimal(fwbuild::IfrBuilder &b) {
    b.Numeric(CacheQuestion(3, 2, 1), EFI_IFR_NUMERIC_SIZE_1 | EFI_IFR_DISPLAY_UINT_DEC, 0, 255, 1, fwbuild::Scope::Open)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, Byte(31))
        .End();
  }
  void AddStrings(fwbuild::StringPackageBuilder &s) override {
    s.ReserveThrough(kOther);
    auto set = [&](EFI_STRING_ID id, const std::u16string &text) {
      for (const std::string &language : s.Languages()) s.Set(id, language, text);
    };
    set(101, u"  Mode  ");
    set(102, u"Hex");
    set(103, u"Dec");
    set(104, u"Hidden");
    set(105, u"Grayed");
    set(106, u"Name");
    set(107, u"Big");
    set(108, u"Signed");
    set(kSameA, u"Same");
    set(kSameB, u"Same");
    set(kOther, u"Other");
    for (UINTN i = 0; many && i < kManyQuestions; ++i) set((EFI_STRING_ID)(110 + i), u"Q" + Utf8ToUtf16(std::to_string(i)));
  }

  // The engine started, setup entered and the session's entry copy taken, as a session does.
  void Start() {
    StartEngine();
    EnterSetup();
    toolkit::KeepEntryValues();
  }
  static void Write(UINT32 offset, UINT8 value) { ASSERT_EQ(WriteCachedValue(kSetup, offset, 1, &value), EFI_SUCCESS); }

  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const CHAR16 *line : gPages.SaveChanges.ChangeLines) lines.push_back(Utf16ToUtf8(line));
    return lines;
  }
  // The texts the list node's value build gives the list box.
  static std::vector<std::string> ListedTexts(toolkit::LayoutNode *root) {
    std::vector<std::string> texts;
    toolkit::LayoutNode *list = root != nullptr ? root->FirstChild : nullptr;
    while (list != nullptr && list->Key != 0xA003) list = list->NextSibling;
    for (list = list != nullptr ? list->FirstChild : nullptr; list != nullptr && list->Key != 0xA007;) list = list->NextSibling;
    if (list == nullptr) return texts;
    auto *record = static_cast<toolkit::OptionListRecord *>(toolkit::BuildNodeValueData(list));
    if (record == nullptr) return texts;
    for (UINT16 i = 0; i < record->Count; ++i) {
      texts.push_back(record->Entries[i].Value ? Utf16ToUtf8((const CHAR16 *)record->Entries[i].Value) : "");
    }
    toolkit::FreeOwnedValue(record->Format, record);
    return texts;
  }

  bool many = false;
};

TEST_F(ChangeList, ListsWhatChangedAndHowItIsShown) {
  Start();
  Write(0, 1);  // Same -> Same: no line
  Write(1, 32);
  Write(2, 32);
  Write(3, 1);  // hidden
  Write(4, 1);
  const CHAR16 name[] = u"ab";
  ASSERT_EQ(WriteCachedValue(kSetup, 6, sizeof(name), name), EFI_SUCCESS);
  const UINT64 big = ~0ull;  // an 8-byte question shows its whole value
  ASSERT_EQ(WriteCachedValue(kSetup, 16, sizeof(big), &big), EFI_SUCCESS);
  Write(24, 0xFF);  // a signed one-byte question
  ASSERT_EQ(RecordLastModified(), EFI_SUCCESS);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Hex [1f]->[20]", "Dec [31]->[32]", "Grayed [Disabled]->[Enabled]",
                                               "Name []->[ab]", "Big [0]->[18446744073709551615]",
                                               "Signed [0]->[-1]"}));
  EXPECT_TRUE(gPages.SaveChanges.EventLogHasChanges);

  // The one-of's new option has another text; the prompt loses its blanks at both ends.
  FreeChangeLines();
  Write(0, 2);
  ASSERT_EQ(RecordLastModified(), EFI_SUCCESS);
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines()[0], "Mode [Same]->[Other]");
}

TEST_F(ChangeList, NothingChangedGivesTheNoChangesLog) {
  Start();
  ASSERT_EQ(RecordLastModified(), EFI_SUCCESS);
  EXPECT_TRUE(Lines().empty());
  const SaveChangesState &state = gPages.SaveChanges;
  EXPECT_FALSE(state.EventLogHasChanges);
  ASSERT_NE(state.EventLogText, nullptr);
  EXPECT_EQ(std::u16string((const char16_t *)state.EventLogText, state.EventLogSize / 2 - 1),
            u"You have not made any changes to the BIOS settings.");
  // Ok writes no log.
  CommitAndExit(nullptr, nullptr);
  UINTN size = 0;
  EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(kEventLogName), const_cast<EFI_GUID *>(&kEventLogGuid), nullptr, &size,
                              nullptr),
            EFI_NOT_FOUND);
  EXPECT_TRUE(toolkit::gToolkit.Session.ResetRequested);
}

// 300 changed settings: both lists take every line (the list box shows the first 255) and Ok
// writes the stamp and all 300 lines.
TEST_F(ChangeList, ThreeHundredChangesAreLoggedWhole) {
  many = true;
  Start();
  Write(14, 7);
  BuildSaveChangesPage();
  const std::vector<std::string> listed = ListedTexts(SaveChangesRoot());
  ASSERT_EQ(listed.size(), 255u);
  EXPECT_EQ(listed.front(), "Q0 [0]->[7]");
  EXPECT_EQ(gPages.SaveChanges.SaveList.Count, kManyQuestions);
  EXPECT_TRUE(gPages.SaveChanges.ChangeLines.empty());

  CommitAndExit(nullptr, nullptr);
  std::vector<UINT8> bytes(64 * 1024);
  UINTN size = bytes.size();
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(kEventLogName), const_cast<EFI_GUID *>(&kEventLogGuid), nullptr, &size,
                              bytes.data()),
            EFI_SUCCESS);
  std::vector<std::u16string> strings(1);
  for (UINTN i = 0; i + 1 < size; i += 2) {
    const char16_t c = (char16_t)(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) {
      strings.emplace_back();
    } else {
      strings.back().push_back(c);
    }
  }
  strings.pop_back();  // after the last terminator
  ASSERT_EQ(strings.size(), kManyQuestions + 1);
  EXPECT_EQ(strings[0].size(), 21u);  // [yyyy/mm/dd hh:mm:ss]
  EXPECT_EQ(strings[300], u"Q299 [0]->[7]");

  BuildLastModifiedPage();
  const std::vector<std::string> logged = ListedTexts(LastModifiedRoot());
  ASSERT_EQ(logged.size(), 255u);
  EXPECT_EQ(logged[1], "Q0 [0]->[7]");
  EXPECT_EQ(gPages.SaveChanges.LogList.Count, kManyQuestions + 1);
}

// A line longer than 99 characters is cut, never written past its buffer.
TEST_F(ChangeList, LongLinesAreCut) {
  Start();
  const std::u16string prompt(120, u'P');
  ASSERT_NE(SetHiiStringForLanguage((EFI_HII_HANDLE)(UINTN)gForms.HiiHandles.back().HiiHandle, 102, u"en-US",
                                    (const CHAR16 *)prompt.c_str()),
            kNoStringId);
  Write(1, 32);
  ASSERT_EQ(RecordLastModified(), EFI_SUCCESS);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], std::string(99, 'P'));
}

TEST_F(ChangeList, FindOptionIndexReadsTheWorkingValue) {
  Start();
  const SetupControl *mode = nullptr;
  AnyControlOfType(gForms.Tables, (UINT16)ControlType::OneOf, [&](const SetupControl *c) { return (mode = c) != nullptr; });
  ASSERT_NE(mode, nullptr);
  const UINT64 values[] = {0, 1, 2};
  Write(0, 2);
  EXPECT_EQ(FindOptionIndex(mode, values, 3), 2u);
  Write(0, 9);  // no option has it
  EXPECT_EQ(FindOptionIndex(mode, values, 3), 0u);
}

}  // namespace
}  // namespace vexo::pages
