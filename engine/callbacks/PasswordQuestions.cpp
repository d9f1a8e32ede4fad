/*
 * Checks and stores passwords through the variable cache. Both entry points resolve the control to
 * an offset and width, then turn drive-password questions aside: checking asks the drive, storing
 * is refused. For the rest, the control's encoding chooses between the tagged-form routines and
 * plain bytes. Storing keeps the pending and old values, writes the cache, then runs the driver's
 * change callback.
 */
#include "engine/callbacks/PasswordQuestions.h"

#include <algorithm>
#include <vector>

#include "boot/security/HddSecurityState.h"
#include "boot/security/PasswordEncoding.h"
#include "boot/security/SetupPasswords.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/forms/IfrAccessors.h"

namespace vexo {
namespace {

constexpr UINT32 kDriveSecurityIndex = 6;
constexpr UINT8 kVerifyWithDrive = 1;

// Bytes that held a password; wiped when they go.
struct SecretBuffer {
  // The vector gets its full size here and must not grow later, since a reallocation would free
  // the old block unwiped.
  explicit SecretBuffer(UINTN Size) : Bytes(Size, 0) {}
  ~SecretBuffer() { WipeMemory(Bytes.data(), Bytes.size()); }
  std::vector<UINT8> Bytes;
};

bool QuestionPlace(const SetupControl *Control, UINT16 *Offset, UINTN *Width) {
  if (Control == nullptr || Control->ControlType != (UINT16)ControlType::Password) return false;
  const UINT8 *op = QuestionOpcodeOf(Control);
  if (op == nullptr) return false;
  *Offset = GetQuestionOffset(op, Control->HiiHandle);
  *Width = GetQuestionWidth(op);
  return *Width > 0 && *Offset != 0xFFFF;
}

// The typed text cut to the question's width, zero-padded, with room for a terminator.
VOID CopyTyped(const CHAR16 *Typed, UINTN TypedChars, UINTN Width, SecretBuffer *Out) {
  // A width of 40 bytes takes at most 20 characters; the zeros from Out's construction remain
  // behind them as padding and terminator.
  const UINTN chars = BoundedTextLength(Typed, std::min(TypedChars, Width / sizeof(CHAR16)));
  std::copy_n(reinterpret_cast<const UINT8 *>(Typed), chars * sizeof(CHAR16), Out->Bytes.begin());
}

// Collects all differences instead of stopping at the first, so the running length does not depend
// on where the bytes differ.
bool SameBytes(const std::vector<UINT8> &A, const std::vector<UINT8> &B, UINTN Width) {
  UINT8 difference = 0;
  for (UINTN i = 0; i < Width; ++i) difference |= (UINT8)(A[i] ^ B[i]);
  return difference == 0;
}

}  // namespace

FieldMatch VerifyPasswordQuestion(const SetupControl *Control, const CHAR16 *Typed, UINTN TypedChars) {
  UINT16 offset = 0;
  UINTN width = 0;
  // Empty text must fail here, because it would equal a plain field that holds only zeros.
  if (Typed == nullptr || BoundedTextLength(Typed, TypedChars) == 0 || !QuestionPlace(Control, &offset, &width)) {
    return FieldMatch::NoMatch;
  }
  if (Control->VariableIndex == kDriveSecurityIndex) {
    return VerifyHddPasswordQuestion(offset, Typed, kVerifyWithDrive) == EFI_SUCCESS ? FieldMatch::Match
                                                                                     : FieldMatch::NoMatch;
  }
  SecretBuffer stored(width);
  if (EFI_ERROR(ReadCachedValue(Control->VariableIndex, offset, width, stored.Bytes.data(), FALSE))) {
    return FieldMatch::NoMatch;
  }
  if (IsPasswordEncoded(Control)) {
    const FieldMatch match = VerifySetupPassword(stored.Bytes.data(), width, Typed, TypedChars);
    // The rewrite needs the typed text, so it happens right after the match; the caller still
    // receives LegacyMatch.
    if (match == FieldMatch::LegacyMatch && Control->VariableIndex == kEngineSetupIndex) {
      RewritePasswordField(offset, Typed, TypedChars);
    }
    return match;
  }
  // Another driver's question keeps its text as typed; case matters there.
  SecretBuffer typed(width + sizeof(CHAR16));
  CopyTyped(Typed, TypedChars, width, &typed);
  // The padding is compared too, so a typed "ab" does not match a stored "abc".
  return SameBytes(stored.Bytes, typed.Bytes, width) ? FieldMatch::Match : FieldMatch::NoMatch;
}

EFI_STATUS StorePasswordQuestion(SetupControl *Control, const CHAR16 *Typed, UINTN TypedChars) {
  UINT16 offset = 0;
  UINTN width = 0;
  if (Typed == nullptr || !QuestionPlace(Control, &offset, &width)) return EFI_INVALID_PARAMETER;
  if (Control->VariableIndex == kDriveSecurityIndex) return EFI_UNSUPPORTED;
  SecretBuffer text(width + sizeof(CHAR16));
  CopyTyped(Typed, TypedChars, width, &text);
  const bool interactive = (Control->ControlFlags & kControlInteractive) != 0;
  if (interactive) {
    KeepPendingValue(Control, text.Bytes.data());
    // Has to come before the cache write, which replaces the old value.
    KeepOldValue(Control);
  }

  EFI_STATUS status;
  const auto *plain = reinterpret_cast<const CHAR16 *>(text.Bytes.data());
  // Empty text skips the encoding, so zeros reach the cache and clear the field.
  if (IsPasswordEncoded(Control) && plain[0] != 0) {
    CHAR16 *encoded = EncodePasswordCopy(plain, width);
    if (encoded == nullptr) {
      // This return skips CallControlCallback, which otherwise ends the life of the kept values.
      KeepOldValue(nullptr);
      KeepPendingValue(nullptr, nullptr);
      return EFI_DEVICE_ERROR;
    }
    status = WriteCachedValue(Control->VariableIndex, offset, width, encoded);
    WipeMemory(encoded, width);
    FreeAndClear(&encoded);
  } else {
    status = WriteCachedValue(Control->VariableIndex, offset, width, plain);
  }
  if (interactive) {
    const EFI_STATUS answered = CallControlCallback(Control, Control->QuestionId, 0, kEngineActionChange);
    // The driver's answer becomes the result only if the write succeeded; a write error takes
    // precedence.
    if (!EFI_ERROR(status)) status = answered;
  }
  return status;
}

}  // namespace vexo
