/*
 * Drives the setup password prompt with scripted keys and checks what it grants. A test stores a
 * setup variable, queues keys and calls the prompt directly or through the boot and setup checks.
 * The outcome shows in the return value, in gForms.Access, in the system access variable and in
 * the status codes. The access level is remembered in gForms, so it is reset between cases that
 * expect a new prompt.
 */
#include <uefi/StatusCode.h>

#include "RefusedVariableWrites.h"
#include "SecurityFixture.h"
#include "boot/security/PasswordEncoding.h"
#include "Platform.h"

namespace vexo::test {
namespace {

class PasswordPromptTest : public SecurityFixture {
 protected:
  std::vector<UINT8> SystemAccess() { return ReadVariable(kSystemAccessName, kSystemAccessGuid); }
};

// Level 1 is user access, 2 full access and 0 none. A wrong entry needs a second Enter to go on,
// except after the last try: "bad" and "usr" use two of the three tries and leave 1, while five
// Enters make three empty entries with two to go on between them.
TEST_F(PasswordPromptTest, TriesGiveTheAccessLevel) {
  struct Case {
    const char16_t *user;
    const char16_t *admin;
    std::u16string keys;
    UINT8 level;
    UINTN triesLeft;
  } cases[] = {
      {u"user1", u"admin1", u"user1\r", 1, 3},
      {u"user1", u"admin1", u"ADMIN1\r", 2, 3},
      {u"user1", nullptr, u"User1\r", 2, 3},             // no administrator password: full access
      {u"same", u"same", u"same\r", 2, 3},               // equal passwords: the administrator wins
      {u"user1", u"admin1", u"bad\r\rusr\r\ruser1\r", 1, 1},
      {u"user1", u"admin1", u"us\x1b" u"user1\r", 1, 3},  // Esc costs no try
      {u"user1", nullptr, u"\r\r\r\r\r", 0, 0},           // an empty entry never matches
      {u"user1", u"admin1", u"a\r\rb\r\rc\r", 0, 0},
  };
  for (const Case &c : cases) {
    StoreSetupVariable(Passwords(c.user, c.admin));
    ResetFormsState();
    platform().StatusCodes().Clear();
    Type(c.keys);
    UINTN tries = 3;
    EXPECT_EQ(PasswordPrompt(PromptMode::Boot, &tries), c.level) << std::string(c.keys.begin(), c.keys.end());
    EXPECT_EQ(tries, c.triesLeft);
    // This code is expected once per prompt however it ends; the next one only when the tries run
    // out.
    EXPECT_EQ(CodeCount(0x03051006), 1u);
    EXPECT_EQ(CodeCount(0x03051001), c.level == 0 ? 1u : 0u);
    if (c.level != 0) {
      EXPECT_EQ(static_cast<UINT8>(gForms.Access), c.level);
      // The stored value is not the level itself: user access is written as 1 and full access as
      // 0.
      EXPECT_EQ(SystemAccess(), std::vector<UINT8>{static_cast<UINT8>(c.level == 1 ? 1 : 0)});
    }
  }
}

TEST_F(PasswordPromptTest, NoTypedTextReachesTheLogTheConsoleOrAnyVariable) {
  StoreSetupVariable(Passwords(u"quartz", u"granite"));
  // One rejected and one accepted entry, since neither may leave a trace.
  Type(u"wrongpw\r\rgranite\r");
  UINTN tries = 3;
  EXPECT_EQ(PasswordPrompt(PromptMode::Setup, &tries), 2);
  for (const std::string &line : platform().StatusCodes().Lines()) {
    EXPECT_EQ(line.find("granite"), std::string::npos) << line;
    EXPECT_EQ(line.find("wrongpw"), std::string::npos) << line;
  }
  // The stored fields hold salted hashes, so the installed passwords must not turn up either, in
  // 8-bit or UTF-16 form.
  EXPECT_FALSE(AnyVariableHolds("granite"));
  EXPECT_FALSE(AnyVariableHolds("quartz"));
  EXPECT_FALSE(AnyVariableHolds("wrongpw"));
  EXPECT_EQ(console().Text().Transcript().find(u"granite"), std::u16string::npos);
}

TEST_F(PasswordPromptTest, AnOldTextFieldIsAcceptedOnceAndRewrittenTagged) {
  EngineSetupRecord record{};
  const char16_t old[] = u"OLDPASS";
  // Copied without its terminator; the zeroed record pads the rest of the field.
  std::memcpy(record.UserPassword, old, sizeof(old) - sizeof(char16_t));
  // A recognisable value that has to come through unchanged, because the rewrite must not disturb
  // the rest of the record.
  record.QuietBoot = 7;
  StoreSetupVariable(record);
  Type(u"oldpass\r");
  UINTN tries = 3;
  EXPECT_EQ(PasswordPrompt(PromptMode::Boot, &tries), 2);
  const std::vector<UINT8> stored = ReadVariable(kEngineSetupVariableName, kEngineSetupVariableGuid);
  ASSERT_EQ(stored.size(), sizeof(EngineSetupRecord));
  const auto *now = reinterpret_cast<const EngineSetupRecord *>(stored.data());
  EXPECT_TRUE(IsTaggedPasswordField(now->UserPassword));
  EXPECT_EQ(VerifyPasswordField(now->UserPassword, u"OldPass", kPasswordChars), FieldMatch::Match);
  EXPECT_FALSE(IsPasswordFieldSet(now->AdminPassword));
  EXPECT_EQ(now->QuietBoot, 7);
  EXPECT_FALSE(AnyVariableHolds("OLDPASS"));
}

// The typed password is right, so the prompt passes; the old form stays until a rewrite
// succeeds, and the failure is reported (without the text) instead of passing in silence.
TEST_F(PasswordPromptTest, AFailedRewriteOfAnOldFieldIsReported) {
  EngineSetupRecord record{};
  const char16_t old[] = u"OLDPASS";
  std::memcpy(record.UserPassword, old, sizeof(old) - sizeof(char16_t));
  StoreSetupVariable(record);
  platform().StatusCodes().Clear();
  Type(u"oldpass\r");
  UINTN tries = 3;
  {
    // The block ends the guard's life before the variable is read back. A count of exactly one
    // shows that the rewrite was tried and not repeated.
    RefusedVariableWrites refused(rt(), kEngineSetupVariableName, RefusedVariableWrites::Refuse::Everything);
    EXPECT_EQ(PasswordPrompt(PromptMode::Boot, &tries), 2);
    EXPECT_EQ(RefusedVariableWrites::Refused(), 1u);
  }
  const std::vector<UINT8> stored = ReadVariable(kEngineSetupVariableName, kEngineSetupVariableGuid);
  ASSERT_EQ(stored.size(), sizeof(EngineSetupRecord));
  EXPECT_FALSE(IsTaggedPasswordField(reinterpret_cast<const EngineSetupRecord *>(stored.data())->UserPassword));
  EXPECT_TRUE(LogContains("not re-written")) << ::testing::PrintToString(platform().StatusCodes().Lines());
  for (const std::string &line : platform().StatusCodes().Lines()) {
    EXPECT_EQ(line.find("oldpass"), std::string::npos) << line;
    EXPECT_EQ(line.find("OLDPASS"), std::string::npos) << line;
  }
}

TEST_F(PasswordPromptTest, ChecksAtBootAndSetupEntry) {
  // A variable of another size counts as no password: no prompt, full access at setup entry.
  StoreSetupVariable(Passwords(u"user1", u"admin1"), 80);
  // 80 bytes hold just the two 40-byte fields without the quiet-boot byte, so even well-formed
  // password fields are ignored at this size.
  EXPECT_EQ(PasswordsInstalled(), 0);
  EXPECT_EQ(CheckBootPassword(), 0);
  CheckSetupPassword();
  EXPECT_EQ(gForms.Access, AccessLevel::Full);

  // Only a user password: the boot prompt grants full access; setup entry asks nothing more.
  ResetFormsState();
  StoreSetupVariable(Passwords(u"user1", nullptr));
  EXPECT_EQ(PasswordsInstalled(), kUserPasswordSet);
  Type(u"user1\r");
  EXPECT_EQ(CheckBootPassword(), 1);
  EXPECT_EQ(gForms.Access, AccessLevel::Full);
  EXPECT_EQ(CheckBootPassword(), 0);  // decided: no second prompt

  // Both set and the boot check left undecided: setup entry asks for the administrator.
  ResetFormsState();
  StoreSetupVariable(Passwords(u"user1", u"admin1"));
  Type(u"admin1\r");
  CheckSetupPassword();
  EXPECT_EQ(gForms.Access, AccessLevel::Full);
  EXPECT_EQ(SystemAccess(), std::vector<UINT8>{0});
}

TEST_F(PasswordPromptTest, ThreeFailuresStopTheBoot) {
  StoreSetupVariable(Passwords(u"user1", nullptr));
  Type(u"a\r\rb\r\rc\r");
  bool stopped = false;
  // The simulated platform ends the boot by throwing, so control does not return from the check;
  // the reset has to be a shutdown, not a restart.
  try {
    CheckBootPassword();
  } catch (const host::PlatformReset &reset) {
    stopped = reset.type == EfiResetShutdown;
  }
  EXPECT_TRUE(stopped);
  // The stopped boot must leave no access level behind.
  EXPECT_EQ(gForms.Access, AccessLevel::Undecided);
  EXPECT_EQ(CodeCount(0x03051001), 1u);
  EXPECT_NE(console().Text().Transcript().find(u"Invalid Password"), std::u16string::npos);
}

TEST_F(PasswordPromptTest, EncodedCopiesVerifyButNeverEqualEachOther) {
  CHAR16 typed[] = u"Pass";
  const CHAR16 *empty = u"";
  // Empty text comes back as the caller's own pointer, so that result must not be freed. The
  // copies made below are allocations of their own and are freed at the end.
  EXPECT_EQ(EncodePasswordCopy(empty, 40), empty);  // the same pointer back
  CHAR16 *first = EncodePasswordCopy(typed, 40);
  CHAR16 *second = EncodePasswordCopy(typed, 40);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each copy is salted separately, so the bytes differ although the text is the same.
  EXPECT_NE(std::memcmp(first, second, 40), 0);
  EXPECT_EQ(VerifySetupPassword(reinterpret_cast<UINT8 *>(first), 40, u"pass", kPasswordChars), FieldMatch::Match);
  EXPECT_EQ(std::u16string(typed), u"Pass");  // the caller's text is left alone
  FreeAndClear(&first);
  FreeAndClear(&second);
}

}  // namespace
}  // namespace vexo::test
