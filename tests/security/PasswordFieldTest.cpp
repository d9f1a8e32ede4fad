/*
 * Checks the stored password format and its verification: text is upper-cased, hashed with a salt
 * and written as a tagged field. VerifyPasswordField tells a match against such a field from one
 * against an older plain-text field. The in-place setup routines are run on a buffer larger than
 * the field and on one too small for it.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>

#include "boot/security/PasswordEncoding.h"
#include "boot/security/PasswordField.h"

namespace vexo::test {
namespace {

TEST(PasswordFieldTest, FieldHoldsTagSaltAndHashOfTheUpperCasedText) {
  UINT8 field[kPasswordFieldBytes];
  ASSERT_EQ(EncodePasswordField(u"Secret", kPasswordChars, field), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(field, "PBK1", 4), 0);
  // The hash is PBKDF2-HMAC-SHA256 over "SECRET" in UTF-16LE with the stored salt.
  const char16_t upper[] = u"SECRET";
  UINT8 expected[kPasswordHashBytes];
  // The length 12 is six UTF-16 units of two bytes, without the terminator. The tag takes bytes 0
  // to 3, the salt 4 to 19 and the hash starts at 20; moving any of them would make fields already
  // stored unverifiable.
  ASSERT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(upper), 12, field + 4, 16, 10000, EVP_sha256(),
                              sizeof(expected), expected),
            1);
  EXPECT_EQ(std::memcmp(field + 20, expected, sizeof(expected)), 0);
}

TEST(PasswordFieldTest, EqualPasswordsGiveDifferentFieldsThatBothVerify) {
  UINT8 first[kPasswordFieldBytes];
  UINT8 second[kPasswordFieldBytes];
  ASSERT_EQ(EncodePasswordField(u"boot", kPasswordChars, first), EFI_SUCCESS);
  ASSERT_EQ(EncodePasswordField(u"boot", kPasswordChars, second), EFI_SUCCESS);
  // The salts differ, so equal passwords can be recognised only by verifying, not by comparing
  // fields.
  EXPECT_NE(std::memcmp(first, second, kPasswordFieldBytes), 0);
  EXPECT_EQ(VerifyPasswordField(first, u"BOOT", kPasswordChars), FieldMatch::Match);
  EXPECT_EQ(VerifyPasswordField(second, u"boot", kPasswordChars), FieldMatch::Match);
}

TEST(PasswordFieldTest, VerifyCases) {
  UINT8 tagged[kPasswordFieldBytes];
  ASSERT_EQ(EncodePasswordField(u"Abc1", kPasswordChars, tagged), EFI_SUCCESS);
  // An old field is the upper-cased text itself in UTF-16, padded with zeros. It still verifies,
  // but as LegacyMatch, so a caller can tell that it needs rewriting.
  UINT8 legacy[kPasswordFieldBytes] = {'A', 0, 'B', 0, 'C', 0, '1', 0};
  const UINT8 unset[kPasswordFieldBytes] = {};
  // The stored form itself, typed as text, must not match.
  CHAR16 storedAsText[kPasswordChars + 1] = {};
  std::memcpy(storedAsText, tagged, kPasswordFieldBytes);

  struct Case {
    const UINT8 *field;
    const CHAR16 *typed;
    FieldMatch expected;
  } cases[] = {
      {tagged, u"abc1", FieldMatch::Match},       {tagged, u"ABC1", FieldMatch::Match},
      {tagged, u"abc", FieldMatch::NoMatch},      {tagged, u"abc12", FieldMatch::NoMatch},
      {tagged, u"", FieldMatch::NoMatch},         {tagged, storedAsText, FieldMatch::NoMatch},
      {legacy, u"abc1", FieldMatch::LegacyMatch}, {legacy, u"abd1", FieldMatch::NoMatch},
      {unset, u"", FieldMatch::NoMatch},          {unset, u"x", FieldMatch::NoMatch},
  };
  for (const Case &c : cases) EXPECT_EQ(VerifyPasswordField(c.field, c.typed, kPasswordChars), c.expected);
}

TEST(PasswordFieldTest, EmptyTextEncodesAsNoPassword) {
  UINT8 field[kPasswordFieldBytes];
  // Filled first, so leftover bytes would show if the encoder returned success without clearing
  // the field.
  std::memset(field, 0xAA, sizeof(field));
  ASSERT_EQ(EncodePasswordField(u"", kPasswordChars, field), EFI_SUCCESS);
  EXPECT_FALSE(IsPasswordFieldSet(field));
}

TEST(PasswordFieldTest, HookRoutineReplacesTheTextInPlaceAndWipesSmallBuffers) {
  // 30 units are 60 bytes, so the 40-byte field leaves 20 bytes that must come back zeroed.
  CHAR16 buffer[30] = u"letmein";
  EncodeSetupPassword(buffer, sizeof(buffer));
  const auto *bytes = reinterpret_cast<const UINT8 *>(buffer);
  EXPECT_TRUE(IsTaggedPasswordField(bytes));
  for (UINTN i = kPasswordFieldBytes; i < sizeof(buffer); ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(VerifySetupPassword(bytes, sizeof(buffer), u"LETMEIN", kPasswordChars), FieldMatch::Match);

  // Sixteen bytes cannot hold the 40-byte field, so the text is wiped rather than left readable,
  // and the wiped buffer matches nothing.
  CHAR16 small[8] = u"letmein";
  EncodeSetupPassword(small, sizeof(small));
  for (CHAR16 c : small) EXPECT_EQ(c, 0);
  EXPECT_EQ(VerifySetupPassword(reinterpret_cast<const UINT8 *>(small), sizeof(small), u"letmein", 7),
            FieldMatch::NoMatch);
}

}  // namespace
}  // namespace vexo::test
