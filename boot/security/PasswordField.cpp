/*
 * Builds and checks the 40-byte password field. Encoding and verifying share one path: the text is
 * cut at 20 characters, upper-cased into bytes and hashed with the field's salt, so both sides
 * must treat the text alike. Verification picks the comparison by the tag, and a field without it
 * is compared as plain upper-cased text.
 */
#include "boot/security/PasswordField.h"

#include <cstring>

#include "boot/security/PasswordCrypto.h"
#include "engine/core/SecureWipe.h"

namespace vexo {
namespace {

// The hashed input: the upper-cased characters as UTF-16LE bytes.
struct HashInput {
  UINT8 Bytes[kPasswordChars * 2] = {};
  UINTN Size = 0;
  ~HashInput() { WipeMemory(Bytes, sizeof(Bytes)); }
};

VOID FillHashInput(const CHAR16 *Text, UINTN Chars, HashInput *Input) {
  for (UINTN i = 0; i < Chars; ++i) {
    CHAR16 c = Text[i];
    if (c >= u'a' && c <= u'z') c = static_cast<CHAR16>(c - u'a' + u'A');
    // Low byte first: u'a' becomes 0x41, 0x00. The caller limits Chars to 20, which just fills the
    // 40 bytes.
    Input->Bytes[2 * i] = static_cast<UINT8>(c & 0xFF);
    Input->Bytes[2 * i + 1] = static_cast<UINT8>(c >> 8);
  }
  Input->Size = Chars * 2;
}

bool DeriveHash(const HashInput &Input, const UINT8 *Salt, UINT8 *Hash) {
  UINT8 out[kPasswordHashBytes];
  const bool ok = DerivePbkdf2Sha256(Input.Bytes, Input.Size, Salt, kPasswordSaltBytes, kPasswordHashIterations, out,
                                     sizeof(out));
  // Hash is written only on success, so a failed derivation leaves the caller's bytes untouched.
  if (ok) std::memcpy(Hash, out, sizeof(out));
  WipeMemory(out, sizeof(out));
  return ok;
}

}  // namespace

bool IsPasswordFieldSet(const UINT8 *Field) {
  UINT8 any = 0;
  for (UINTN i = 0; i < kPasswordFieldBytes; ++i) any |= Field[i];
  return any != 0;
}

bool IsTaggedPasswordField(const UINT8 *Field) {
  // Old ASCII text cannot pass for the tag: "PB" is stored as 50 00 42 00, while the tag starts 50
  // 42.
  return std::memcmp(Field, kPasswordFieldTag.data(), kPasswordFieldTag.size()) == 0;
}

UINTN BoundedTextLength(const CHAR16 *Text, UINTN MaxChars) {
  if (Text == nullptr) return 0;
  UINTN n = 0;
  while (n < MaxChars && Text[n] != 0) ++n;
  return n;
}

EFI_STATUS EncodePasswordField(const CHAR16 *Text, UINTN TextChars, UINT8 *Field) {
  if (Field == nullptr) return EFI_INVALID_PARAMETER;
  const UINTN chars = BoundedTextLength(Text, TextChars < kPasswordChars ? TextChars : kPasswordChars);
  // Starts all zero, so empty text skips the block below and yields the unset field.
  PasswordField field{};
  if (chars > 0) {
    HashInput input;
    FillHashInput(Text, chars, &input);
    std::memcpy(field.Tag, kPasswordFieldTag.data(), sizeof(field.Tag));
    if (!FillRandomBytes(field.Salt, sizeof(field.Salt)) || !DeriveHash(input, field.Salt, field.Hash)) {
      // Field has not been written yet, so the caller keeps its former content on this path.
      return EFI_DEVICE_ERROR;
    }
  }
  std::memcpy(Field, &field, sizeof(field));
  return EFI_SUCCESS;
}

FieldMatch VerifyPasswordField(const UINT8 *Field, const CHAR16 *Text, UINTN TextChars) {
  if (Field == nullptr || !IsPasswordFieldSet(Field)) return FieldMatch::NoMatch;
  const UINTN chars = BoundedTextLength(Text, TextChars < kPasswordChars ? TextChars : kPasswordChars);
  if (chars == 0) return FieldMatch::NoMatch;
  HashInput input;
  FillHashInput(Text, chars, &input);
  if (IsTaggedPasswordField(Field)) {
    PasswordField stored;
    std::memcpy(&stored, Field, sizeof(stored));
    UINT8 hash[kPasswordHashBytes];
    const bool derived = DeriveHash(input, stored.Salt, hash);
    const bool equal = derived && ConstantTimeEqual(hash, stored.Hash, sizeof(hash));
    WipeMemory(hash, sizeof(hash));
    return equal ? FieldMatch::Match : FieldMatch::NoMatch;
  }
  // An old field: the upper-cased text itself, zero-padded.
  UINT8 candidate[kPasswordFieldBytes] = {};
  std::memcpy(candidate, input.Bytes, input.Size);
  // The full 40 bytes are compared, padding included, so typing "AB" does not match a stored
  // "ABC".
  const bool equal = ConstantTimeEqual(candidate, Field, sizeof(candidate));
  WipeMemory(candidate, sizeof(candidate));
  return equal ? FieldMatch::LegacyMatch : FieldMatch::NoMatch;
}

}  // namespace vexo
