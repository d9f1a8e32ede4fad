// The password dialog in a session on the demo board, bound to the Security tab's administrator
// password: the Ok check's decision table, the keys on a box, the clearing warning and its Ok,
// and no typed text left behind.
#include <uefi/SimpleText.h>

#include <cstring>
#include <string>

#include "DialogSession.h"
#include "boot/security/PasswordField.h"
#include "boot/security/SetupPasswords.h"
#include "engine/cache/SettingsStore.h"
#include "engine/callbacks/PasswordQuestions.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "pages/PagesState.h"
#include "pages/password/PasswordDialog.h"
#include "pages/password/PasswordLayout.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"

using namespace vexo;
using namespace vexo::test;
using namespace vexo::toolkit;
using pages::PasswordResult;

namespace {

// Drives the password dialog inside setup sessions and checks both what it decides and what it
// leaves in memory. Open installs a password, or keeps the one there, and raises the select event
// on the question. Text then reaches the boxes either straight through PasswordDialogKey
// (TypeInto) or as session keys (Keys). The decision tests call the Ok check directly, while the
// last test clicks the real buttons and also saves. Results are read from the cached administrator
// field, from the stored variable or from the widgets, and everything that depends on the engine's
// tables runs in steps after PassUntilIdle.
constexpr UINT16 kAdminOffset = 40;

// Walks the pages' controls and returns the first password control whose variable index and
// question offset both match. The offset is what tells it from other password questions in the
// same variable. Null means no such question, which Open turns into a failure.
SetupControl *AdminPasswordControl() {
  for (UINT32 i = 0; i < PageCount(gForms.Tables); ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    for (UINT32 j = 0; page != nullptr && j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(gForms.Tables, page, j);
      if (c != nullptr && c->ControlType == (UINT16)ControlType::Password && c->VariableIndex == kEngineSetupIndex &&
          GetQuestionOffset(QuestionOpcodeOf(c), c->HiiHandle) == kAdminOffset)
        return c;
    }
  }
  return nullptr;
}

LayoutNode *Dialog() { return ResidentPageRoot(1); }

// A missing node or widget also gives false, so the tests pair "hidden" with Shows("Create New
// Password"); otherwise a dialog that was never built would pass as one with the box hidden.
bool CurrentBoxShows() {
  LayoutNode *node = FindNodeById(Dialog(), pages::kCurrentBoxKey);
  return node != nullptr && node->Widget != nullptr && node->Widget->GetView()->IsVisible();
}

NodeDescriptor *Box(UINT32 key) {
  LayoutNode *node = FindNodeById(Dialog(), key);
  return node != nullptr ? node->Descriptor : nullptr;
}

// Hands each character to the dialog's key handler with the box named, so neither focus nor a pass
// of the session is involved. Keys is the counterpart that goes through the session's input.
void TypeInto(UINT32 key, const char16_t *text) {
  for (const char16_t *c = text; *c != 0; ++c) PasswordDialogKey(Dialog(), Box(key), (CHAR16)*c);
}

// The administrator field of the working copy checked as the boot-time prompt checks it.
FieldMatch AdminAccepts(const char16_t *text) {
  UINT8 field[kPasswordFieldBytes] = {};
  EXPECT_EQ(ReadCachedValue(kEngineSetupIndex, kAdminOffset, sizeof(field), field, FALSE), EFI_SUCCESS);
  return VerifyPasswordField(field, (const CHAR16 *)text, std::char_traits<char16_t>::length(text));
}

// Empty means that all bytes of the field are zero. A failed read counts as not empty, so it
// cannot pass for a cleared password.
bool AdminEmpty() {
  UINT8 field[kPasswordFieldBytes] = {};
  const UINT8 none[kPasswordFieldBytes] = {};
  return ReadCachedValue(kEngineSetupIndex, kAdminOffset, sizeof(field), field, FALSE) == EFI_SUCCESS &&
         std::memcmp(field, none, sizeof(field)) == 0;
}

class PasswordDialog : public DialogSession {
 protected:
  // Opens the dialog the way activating the question does, with the question's password first
  // set to Installed (empty: none).
  void Open(const char16_t *installed) {
    // A failed ASSERT leaves only Open, not the step that called it, so the rest of that step
    // still runs.
    control_ = AdminPasswordControl();
    ASSERT_NE(control_, nullptr);
    // Null skips the store and keeps whatever password is there, which the last test uses to
    // reopen the dialog over its own result. An empty string does store, with length 0.
    if (installed != nullptr)
      ASSERT_EQ(StorePasswordQuestion(control_, (const CHAR16 *)installed, std::char_traits<char16_t>::length(installed)),
              EFI_SUCCESS);
    // The descriptor is a fixture member because the event gets a pointer to it; this way it
    // outlives the step that opens the dialog.
    question_ = {};
    question_.Kind = kDescriptorEngineControl;
    question_.SubKind = kSubKindValue;
    question_.Data = control_;
    UINT32 event = kEventSelect;
    EngineItemEvent(&question_, &event, nullptr);
    ASSERT_NE(Dialog(), nullptr);
  }

  // Runs the check behind Ok without a click, so a decision can be read in the same step as the
  // typing.
  PasswordResult Check() {
    PasswordResult result = PasswordResult::None;
    EXPECT_EQ(pages::CheckPasswordDialog(Dialog(), &result), EFI_SUCCESS);
    return result;
  }

  // Makes one step per character, with '\r' as the Enter key. The character is captured by value
  // because the steps run long after the loop has ended. The empty step at the end separates the
  // last key from whatever is joined next, such as the click on Ok.
  Steps Keys(std::u16string_view text) {
    Steps steps;
    for (char16_t c : text) steps.push_back([this, c] { Key(0, (CHAR16)c); });
    steps.push_back([] {});
    return steps;
  }

  SetupControl *control_ = nullptr;
  NodeDescriptor question_{};
};

// One row of the table: the password installed beforehand, the texts for the three boxes, the
// expected verdict and the field's state afterwards. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct DecisionCase {
  const char *name;
  const char16_t *installed;
  const char16_t *current, *fresh, *confirm;
  PasswordResult result;
  const char16_t *acceptedAfter;  // the password the field holds afterwards (empty: none)
};

class PasswordDecision : public PasswordDialog, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(PasswordDecision, JudgesTheTypedTexts) {
  const DecisionCase &c = GetParam();
  PasswordResult result = PasswordResult::None;
  bool fieldAsExpected = false;
  const Steps steps = Join({{[&] {
                              PassUntilIdle();
                              Open(c.installed);
                              TypeInto(pages::kCurrentBoxKey, c.current);
                              TypeInto(pages::kNewBoxKey, c.fresh);
                              TypeInto(pages::kConfirmBoxKey, c.confirm);
                              result = Check();
                              // Any match kind other than NoMatch will do. A row that expects no
                              // password looks for a zeroed field rather than verifying an empty
                              // text.
                              fieldAsExpected = c.acceptedAfter[0] != 0 ? AdminAccepts(c.acceptedAfter) != FieldMatch::NoMatch
                                                                        : AdminEmpty();
                            }},
                            Idle(2)});
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ((UINT32)result, (UINT32)c.result);
  EXPECT_TRUE(fieldAsExpected);
}

// The rows show that case is ignored: Secret1 is stored and SECRET1 is accepted, and oldpass
// passes for OLDPASS. Two empty new texts are Invalid when nothing is installed, but ask for
// clearing after the right current password. Even then the field still accepts OLDPASS, since the
// check only requests the clearing and the warning's Ok carries it out.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordDecision,
    ::testing::Values(
        DecisionCase{"NoneInstalledEqualTexts", u"", u"", u"Secret1", u"Secret1", PasswordResult::Stored, u"SECRET1"},
        DecisionCase{"NoneInstalledUnequalTexts", u"", u"", u"Secret1", u"Secret2", PasswordResult::Invalid, u""},
        DecisionCase{"NoneInstalledEmptyTexts", u"", u"", u"", u"", PasswordResult::Invalid, u""},
        DecisionCase{"InstalledCurrentMissing", u"OLDPASS", u"", u"Secret1", u"Secret1", PasswordResult::Invalid,
                     u"OLDPASS"},
        DecisionCase{"InstalledCurrentWrong", u"OLDPASS", u"nopass", u"Secret1", u"Secret1",
                     PasswordResult::WrongCurrent, u"OLDPASS"},
        DecisionCase{"LowerCaseCurrentMatches", u"OLDPASS", u"oldpass", u"Secret1", u"Secret1", PasswordResult::Stored,
                     u"SECRET1"},
        DecisionCase{"RightCurrentUnequalTexts", u"OLDPASS", u"OLDPASS", u"Secret1", u"Other1",
                     PasswordResult::Invalid, u"OLDPASS"},
        DecisionCase{"RightCurrentEmptyTextsAsksToClear", u"OLDPASS", u"OLDPASS", u"", u"",
                     PasswordResult::ClearRequested, u"OLDPASS"}),
    [](const ::testing::TestParamInfo<DecisionCase> &p) { return std::string(p.param.name); });

TEST_F(PasswordDialog, KeysStayWithinTheBoxAndItsMaximum) {
  UINTN capacity = 0;
  std::u16string afterBackspace, full;
  const Steps steps = Join({{[&] {
                              PassUntilIdle();
                              Open(u"");
                              // Backspace on an empty box does nothing.
                              PasswordDialogKey(Dialog(), Box(pages::kNewBoxKey), 12);
                              TypeInto(pages::kNewBoxKey, u"abc");
                              PasswordDialogKey(Dialog(), Box(pages::kNewBoxKey), 12);
                              // Typed[1] belongs to the new box and Typed[2] to the confirm box.
                              // The text is copied now because the session goes on after this
                              // step.
                              afterBackspace = (const char16_t *)pages::gPages.Password.Typed[1];
                              capacity = (UINTN)GetQuestionMaximum(QuestionOpcodeOf(control_));
                              // Five keys more than the question allows: with a maximum of 20, for
                              // example, 25 go in and 20 must remain.
                              for (UINTN i = 0; i < capacity + 5; ++i)
                                PasswordDialogKey(Dialog(), Box(pages::kConfirmBoxKey), u'x');
                              full = (const char16_t *)pages::gPages.Password.Typed[2];
                            }},
                            Idle(2)});
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(afterBackspace, u"ab");
  EXPECT_EQ(full.size(), capacity);
}

// Without a password the current box is hidden; with one it shows.
TEST_F(PasswordDialog, HidesTheCurrentBoxWithoutAPassword) {
  bool hiddenWithout = false, shownWith = false;
  const auto currentShows = CurrentBoxShows;
  const Steps steps = Join({{[&] {
                              PassUntilIdle();
                              Open(u"");
                            }},
                            Idle(2),
                            {[&] {
                              hiddenWithout = !currentShows() && Shows("Create New Password");
                              // The dialog is opened again without being closed first, so the
                              // current box must follow the new password state and not keep the
                              // visibility of the first opening.
                              Open(u"OLDPASS");
                            }},
                            Idle(2),
                            {[&] { shownWith = currentShows() && Shows("Enter Current Password"); }}});
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(hiddenWithout) << Dump();
  EXPECT_TRUE(shownWith) << Dump();
}

}  // namespace

namespace {

// The buffers must be gone, not just blank: a pointer to an empty string still counts as something
// typed.
bool NothingTyped() {
  for (CHAR16 *typed : pages::gPages.Password.Typed) {
    if (typed != nullptr) return false;
  }
  return true;
}

// The user's way: keys into the boxes (Enter moves to the next), Ok clicked, the setup saved;
// then a wrong current password, the retry, and the clearing with its warning.
TEST_F(PasswordDialog, SetsChangesAndClearsTheAdministratorPassword) {
  bool currentHidden = false, storedAndClean = false, wrongShown = false, retryBound = false;
  bool clearShown = false, cleared = false;
  FieldMatch accepted = FieldMatch::NoMatch;
  // The stored administrator field, as the boot-time check reads it after a save.
  const auto storedAccepts = [this](const char16_t *text) {
    // The size goes in as the record's full length. A stored variable larger than that makes
    // GetVariable fail, and the result is then NoMatch, as for an absent one.
    EngineSetupRecord record{};
    UINTN size = sizeof(record);
    EFI_GUID guid = kEngineSetupVariableGuid;
    if (EFI_ERROR(rt()->GetVariable(const_cast<CHAR16 *>(kEngineSetupVariableName), &guid, nullptr, &size, &record)))
      return FieldMatch::NoMatch;
    return VerifyPasswordField(record.AdminPassword, (const CHAR16 *)text, std::char_traits<char16_t>::length(text));
  };
  // A fixed screen position for the dialog's own Ok, which has to change if the layout moves.
  // ClickOk is used for the message boxes instead.
  const auto okButton = [this] { Click(564, 543); };
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Open(u"");
      }},
      Idle(2),
      {[&] { currentHidden = !CurrentBoxShows() && Shows("Create New Password"); }},
      Keys(u"Secret1\r"),
      Keys(u"Secret1"),
      {[&] { okButton(); }},
      Idle(3),
      {[&] {
        storedAndClean = NothingTyped() && gToolkit.Pages.ShownRoot != Dialog();
        // storedAccepts reads the variable and not the cache, so the setup has to be saved before
        // it is asked.
        EXPECT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
        accepted = storedAccepts(u"Secret1");
        // Secret1 stays installed, so the next keys start in the current box: wrong1, Enter, then
        // Other12 twice. In the first round that box was hidden and the same kind of typing began
        // in the new box.
        Open(nullptr);
      }},
      Idle(2),
      Keys(u"wrong1\rOther12\rOther12"),
      {[&] { okButton(); }},
      Idle(3),
      {[&] {
        // The typed texts must already be gone while the error is still on screen, before the
        // retry is confirmed.
        wrongShown = Shows("Invalid Current Password. Retry?") && Shows("ERROR") && NothingTyped();
        ClickOk();
      }},
      Idle(3),
      {[&] { retryBound = Shows("Enter Current Password") && Shows("Create New Password"); }},
      Keys(u"secret1"),
      {[&] { okButton(); }},
      Idle(3),
      {[&] {
        // Only the current box was filled, with secret1, and the other two were left empty, which
        // is the request to clear. The lower case spelling matches the password typed as Secret1.
        clearShown = Shows("Clear Old Password. Continue?") && Shows("WARNING");
        ClickOk();
      }},
      Idle(3),
      {[&] { cleared = AdminEmpty() && gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage; }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(currentHidden);
  EXPECT_TRUE(storedAndClean) << Dump();
  EXPECT_NE(accepted, FieldMatch::NoMatch);
  EXPECT_TRUE(wrongShown) << Dump();
  EXPECT_TRUE(retryBound) << Dump();
  EXPECT_TRUE(clearShown) << Dump();
  EXPECT_TRUE(cleared);
  // Neither the right nor the wrong texts may turn up in the status code output. Upper case is
  // searched too, because the check ignores case and a folded copy would reveal as much.
  for (const char *typed : {"Secret1", "SECRET1", "wrong1", "WRONG1", "Other12", "OTHER12"}) {
    EXPECT_FALSE(platform().StatusCodes().Contains(typed)) << typed;
  }
}

}  // namespace
