// The stored form of a setup password: a 40-byte field holding a tag, a random salt and the
// leading bytes of a PBKDF2-HMAC-SHA256 hash of the upper-cased password.
#pragma once

#include <uefi/Uefi.h>

#include <array>
#include <cstddef>

namespace vexo {

inline constexpr UINTN kPasswordChars = 20;  // characters a setup password holds
inline constexpr UINTN kPasswordFieldBytes = 40;
inline constexpr UINTN kPasswordSaltBytes = 16;
inline constexpr UINTN kPasswordHashBytes = 20;
inline constexpr UINT32 kPasswordHashIterations = 10000;
inline constexpr std::array<UINT8, 4> kPasswordFieldTag = {'P', 'B', 'K', '1'};

#pragma pack(push, 1)
struct PasswordField {
  UINT8 Tag[4];
  UINT8 Salt[kPasswordSaltBytes];
  UINT8 Hash[kPasswordHashBytes];
};
#pragma pack(pop)
static_assert(sizeof(PasswordField) == kPasswordFieldBytes);
static_assert(offsetof(PasswordField, Salt) == 4);
static_assert(offsetof(PasswordField, Hash) == 20);

enum class FieldMatch : UINT8 {
  NoMatch = 0,
  Match = 1,        // a tagged field that matches
  LegacyMatch = 2,  // an old upper-cased text field that matches; to be re-written tagged
};

// All 40 bytes zero: no password.
bool IsPasswordFieldSet(const UINT8 *Field);
bool IsTaggedPasswordField(const UINT8 *Field);

// Characters of Text before its terminator, at most MaxChars.
UINTN BoundedTextLength(const CHAR16 *Text, UINTN MaxChars);

// Makes the tagged field of Text (at most 20 characters, a-z upper-cased) with a fresh salt.
// An empty text gives the all-zero field. EFI_DEVICE_ERROR when no salt or hash can be made.
EFI_STATUS EncodePasswordField(const CHAR16 *Text, UINTN TextChars, UINT8 *Field);

// Whether Text (at most TextChars characters) is the password of the stored field. The hash
// is recomputed with the field's salt and compared in constant time; an unset field never
// matches, nor does an empty text.
FieldMatch VerifyPasswordField(const UINT8 *Field, const CHAR16 *Text, UINTN TextChars);

}  // namespace vexo
