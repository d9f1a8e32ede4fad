// The stored form of typed passwords for the engine's questions and dialogs, and the one
// check of a typed password against a stored field.
#pragma once

#include <uefi/Uefi.h>

#include "boot/security/PasswordField.h"

namespace vexo {

// The routine of HOOK_ENCODE_PASSWORD: turns the text in Buffer (Size bytes, at least 40)
// into its tagged stored form in place, the bytes after it zeroed. A buffer too small to hold
// the stored form is wiped.
VOID EncodeSetupPassword(CHAR16 *Buffer, UINTN Size);

// An empty text is returned as it is (same pointer); otherwise a new block of Size bytes
// holding the stored form made through HOOK_ENCODE_PASSWORD (caller frees), or nullptr when
// it cannot be made.
CHAR16 *EncodePasswordCopy(const CHAR16 *Text, UINTN Size);

// Whether the typed text is the password of a stored field of Width bytes. Never true for an
// unset field, for an empty text, or for a field shorter than the stored form.
FieldMatch VerifySetupPassword(const UINT8 *Stored, UINTN Width, const CHAR16 *Typed, UINTN TypedChars);

}  // namespace vexo
