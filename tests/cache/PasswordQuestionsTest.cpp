// Password questions of the setup's own variable set through the engine: only the tagged
// stored form reaches the cache and the store, the typed text nowhere, and the check of a
// typed password goes through the one verify routine.
#include <uefi/GlobalVariable.h>

#include <cstring>

#include "CacheWorld.h"
#include "boot/security/PasswordField.h"
#include "engine/cache/SettingsStore.h"
#include "engine/callbacks/PasswordQuestions.h"
#include "security/SecretScan.h"

namespace vexo::test {
namespace {

constexpr EFI_QUESTION_ID kUserQuestion = 4;   // "OzrVynSetup"[0], no driver
constexpr EFI_QUESTION_ID kAdminQuestion = 5;  // "OzrVynSetup"[40], asks its driver

class PasswordQuestions : public CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    onCallback = [this](EFI_BROWSER_ACTION action, EFI_QUESTION_ID id, UINT8 type, EFI_IFR_TYPE_VALUE *,
                        EFI_BROWSER_ACTION_REQUEST *) {
      if (id == kAdminQuestion && action == EFI_BROWSER_ACTION_CHANGING && type == EFI_IFR_TYPE_STRING) ++asked;
      return EFI_SUCCESS;
    };
    // The engine reads the driver's answer in the platform language.
    const char english[] = "en-US";
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), 7,
                                sizeof(english), const_cast<char *>(english)),
              EFI_SUCCESS);
    StartEngine();
    EnterSetup();
  }
  void BuildForms(fwbuild::IfrBuilder &b) override {
    CacheWorld::BuildForms(b);
    b.Password(CacheQuestion(kAdminQuestion, 40, 2, EFI_IFR_FLAG_CALLBACK), 0, 20);
  }

  std::vector<UINT8> Field(const std::vector<UINT8> &Bytes, UINTN Offset) {
    if (Bytes.size() < Offset + kPasswordFieldBytes) return {};
    return std::vector<UINT8>(Bytes.begin() + Offset, Bytes.begin() + Offset + kPasswordFieldBytes);
  }
  bool Tagged(const std::vector<UINT8> &Field) {
    return Field.size() == kPasswordFieldBytes && IsTaggedPasswordField(Field.data());
  }
  bool Logged(const std::string &Text) {
    for (const std::string &form : SecretForms(Text)) {
      if (platform().StatusCodes().Contains(form)) return true;
    }
    return false;
  }

  int asked = 0;
};

TEST_F(PasswordQuestions, SetThroughTheEngineStoresOnlyTheTaggedForm) {
  SetupControl *user = ControlOf(kUserQuestion);
  SetupControl *admin = ControlOf(kAdminQuestion);
  ASSERT_NE(user, nullptr);
  ASSERT_NE(admin, nullptr);
  ASSERT_EQ(StorePasswordQuestion(user, u"Granite7", 8), EFI_SUCCESS);
  ASSERT_EQ(StorePasswordQuestion(admin, u"Quartz9", 7), EFI_SUCCESS);
  EXPECT_EQ(asked, 1);  // the interactive question's driver saw the change
  EXPECT_TRUE(Tagged(Field(Working(5), 0)));
  EXPECT_TRUE(Tagged(Field(Working(5), 40)));

  // Case does not matter for the setup's own passwords; a wrong or empty text never matches.
  EXPECT_EQ(VerifyPasswordQuestion(user, u"GRANITE7", 8), FieldMatch::Match);
  EXPECT_EQ(VerifyPasswordQuestion(admin, u"quartz9", 7), FieldMatch::Match);
  EXPECT_EQ(VerifyPasswordQuestion(user, u"Quartz9", 7), FieldMatch::NoMatch);
  EXPECT_EQ(VerifyPasswordQuestion(user, u"", 0), FieldMatch::NoMatch);

  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_TRUE(Tagged(Field(Stored(5), 0)));
  EXPECT_TRUE(Tagged(Field(Stored(5), 40)));
  for (const char *typed : {"Granite7", "Quartz9"}) {
    EXPECT_FALSE(StoreHoldsSecret(rt(), typed)) << typed;
    EXPECT_FALSE(Logged(typed)) << typed;
  }

  // An empty text clears the field.
  ASSERT_EQ(StorePasswordQuestion(user, u"", 0), EFI_SUCCESS);
  EXPECT_EQ(Field(Working(5), 0), std::vector<UINT8>(kPasswordFieldBytes, 0));
}

TEST_F(PasswordQuestions, AnOldTextFieldIsAcceptedOnceAndRewrittenTagged) {
  std::vector<UINT8> engine(kEngineSize, 0);
  for (UINTN i = 0; i < 7; ++i) engine[2 * i] = (UINT8)"OLDPASS"[i];
  Store(5, engine);
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  EXPECT_EQ(VerifyPasswordQuestion(ControlOf(kUserQuestion), u"oldpass", 7), FieldMatch::LegacyMatch);
  EXPECT_TRUE(Tagged(Field(Stored(5), 0)));
  EXPECT_TRUE(Tagged(Field(Working(5), 0)));
  EXPECT_FALSE(StoreHoldsSecret(rt(), "OLDPASS"));
  EXPECT_EQ(VerifyPasswordQuestion(ControlOf(kUserQuestion), u"OldPass", 7), FieldMatch::Match);
}

}  // namespace
}  // namespace vexo::test
