/*
 * Turns typed setup passwords into their stored form, in place or in a new block, and checks typed
 * text against a stored field, wiping the plain text when no stored form results.
 */
#include "boot/security/PasswordEncoding.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {

VOID EncodeSetupPassword(CHAR16 *Buffer, UINTN Size) {
  if (Buffer == nullptr) return;
  if (Size < kPasswordFieldBytes) {
    WipeMemory(Buffer, Size);
    return;
  }
  UINT8 field[kPasswordFieldBytes];
  const EFI_STATUS status = EncodePasswordField(Buffer, Size / sizeof(CHAR16), field);
  // Wiped before the status is looked at, so a failed encoding leaves zeros, which
  // EncodePasswordCopy then rejects for lacking the tag.
  WipeMemory(Buffer, Size);
  if (!EFI_ERROR(status)) std::memcpy(Buffer, field, sizeof(field));
  WipeMemory(field, sizeof(field));
}

CHAR16 *EncodePasswordCopy(const CHAR16 *Text, UINTN Size) {
  if (Text == nullptr || Text[0] == 0) return const_cast<CHAR16 *>(Text);
  auto *copy = static_cast<CHAR16 *>(AllocateZeroPool(Size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, Text, BoundedTextLength(Text, Size / sizeof(CHAR16)) * sizeof(CHAR16));
  RunHook2(HookId::HOOK_ENCODE_PASSWORD, RunEncodeSetupPassword, copy, reinterpret_cast<VOID *>(Size));
  // A hook that left no stored form behind must not hand typed text on.
  if (Size < kPasswordFieldBytes || !IsTaggedPasswordField(reinterpret_cast<const UINT8 *>(copy))) {
    WipeMemory(copy, Size);
    FreeAndClear(&copy);
  }
  return copy;
}

FieldMatch VerifySetupPassword(const UINT8 *Stored, UINTN Width, const CHAR16 *Typed, UINTN TypedChars) {
  // VerifyPasswordField takes no width and reads 40 bytes, so shorter fields must stop here.
  if (Stored == nullptr || Width < kPasswordFieldBytes) return FieldMatch::NoMatch;
  return VerifyPasswordField(Stored, Typed, TypedChars);
}

}  // namespace vexo
