// The engine's password questions (control type 13): a typed password checked against the
// question's stored value, and a new one stored. The setup's own passwords are checked by the
// one verify routine and stored only in their tagged form; drive passwords stay on the drive.
#pragma once

#include <uefi/Uefi.h>

#include "boot/security/PasswordField.h"
#include "engine/forms/SetupDataFormat.h"

namespace vexo {

// Whether Typed (at most TypedChars characters) is the question's password. A field of the
// setup's own passwords still in the old text form that matches is rewritten in the tagged form.
// Never a match for an empty text or a control that is no password question.
FieldMatch VerifyPasswordQuestion(const SetupControl *Control, const CHAR16 *Typed, UINTN TypedChars);

// Stores Typed as the question's new password in the working copy (an empty text clears it),
// in the stored form when the question stores encoded passwords; an interactive question's
// driver then gets its change callback. EFI_UNSUPPORTED for a drive-password question,
// EFI_DEVICE_ERROR when the stored form cannot be made (nothing is written).
EFI_STATUS StorePasswordQuestion(SetupControl *Control, const CHAR16 *Typed, UINTN TypedChars);

}  // namespace vexo
