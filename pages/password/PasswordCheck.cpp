// The password dialog's Ok check: the typed texts against the question's stored password and
// its length limits, and the new password stored. The setup's own passwords go through the
// engine's verify and store routines (tagged fields), drive passwords to the drive, which
// checks the current one itself.
#include <algorithm>
#include <cstddef>

#include "boot/security/HddSecurityState.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/callbacks/PasswordQuestions.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/text/TextDrawing.h"
#include "lib/Utf16.h"
#include "pages/PagesState.h"
#include "pages/password/PasswordBoxes.h"
#include "pages/password/PasswordDialog.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {
namespace {

// A copy of a typed text, wiped when it goes.
class SecretCopy {
 public:
  SecretCopy() = default;
  SecretCopy(const SecretCopy &) = delete;
  SecretCopy &operator=(const SecretCopy &) = delete;
  ~SecretCopy() {
    WipeMemory(text_, size_);
    FreeAndClear(&text_);
  }
  // Capacity characters and a terminator, filled from Typed (may be null).
  BOOLEAN Take(const CHAR16 *Typed, UINTN Capacity) {
    size_ = (Capacity + 1) * sizeof(CHAR16);
    text_ = static_cast<CHAR16 *>(AllocateZeroPool(size_));
    if (text_ == nullptr) return FALSE;
    length_ = Typed != nullptr ? StrnLen16(Typed, Capacity) : 0;
    for (UINTN i = 0; i < length_; ++i) text_[i] = Typed[i];
    return TRUE;
  }
  CHAR16 *Text() const { return text_; }
  UINTN Length() const { return length_; }

 private:
  CHAR16 *text_ = nullptr;
  UINTN size_ = 0;
  UINTN length_ = 0;
};

BOOLEAN SameText(const SecretCopy &A, const SecretCopy &B) {
  if (A.Length() != B.Length()) return FALSE;
  UINT16 difference = 0;
  for (UINTN i = 0; i < A.Length(); ++i) difference |= (UINT16)(A.Text()[i] ^ B.Text()[i]);
  return difference == 0;
}

BOOLEAN IsDriveQuestion(const SetupControl *Control) { return Control->VariableIndex == kDrivePasswordIndex; }

// Whether the question has a password now: read from its stored value at every check, so that
// no earlier state can skip the current password.
BOOLEAN IsInstalled(SetupControl *Control) {
  if (IsDriveQuestion(Control)) {
    // The drive page's record: security enabled means the drive has a user password. (Asking
    // the drive without a text can never succeed, since it checks the text in every mode.)
    UINT16 enabled = 0;
    return !EFI_ERROR(ReadCachedValue(kHddSecurityCacheIndex, offsetof(HddSecurityState, Enabled), sizeof(enabled),
                                      &enabled, FALSE)) &&
           enabled != 0;
  }
  toolkit::NodeDescriptor descriptor{};
  descriptor.Kind = toolkit::kDescriptorEngineControl;
  descriptor.SubKind = toolkit::kSubKindValue;
  descriptor.Data = Control;
  return HasStoredPassword(&descriptor);
}

PasswordResult Store(SetupControl *Control, const SecretCopy &Current, const SecretCopy &Confirm) {
  EFI_STATUS status;
  if (IsDriveQuestion(Control)) {
    const UINT8 *op = QuestionOpcodeOf(Control);
    if (op == nullptr) return PasswordResult::Invalid;
    status = SetHddPasswordQuestion(Control->VariableIndex, GetQuestionOffset(op, Control->HiiHandle), Current.Text(),
                                    Confirm.Text());
    if (!EFI_ERROR(status) && (Control->ControlFlags & kControlInteractive) != 0) {
      CallControlCallback(Control, Control->QuestionId, 0, kEngineActionChange);
    }
  } else {
    // The engine keeps the old and pending values and runs an interactive question's callback.
    status = StorePasswordQuestion(Control, Confirm.Text(), Confirm.Length());
  }
  RefreshHddSecurityPage();
  return EFI_ERROR(status) ? PasswordResult::Invalid : PasswordResult::Stored;
}

}  // namespace

UINTN PasswordCapacity(const SetupControl *Control) {
  const UINT8 *op = Control != nullptr ? QuestionOpcodeOf(Control) : nullptr;
  if (op == nullptr) return 0;
  const UINTN widthChars = GetQuestionWidth(op) / sizeof(CHAR16);
  return (UINTN)std::min<UINT64>(GetQuestionMaximum(op), widthChars);
}

BOOLEAN HasStoredPassword(const NodeDescriptor *Descriptor) {
  const SetupControl *control = toolkit::EngineControlOf(Descriptor);
  const UINT8 *op = control != nullptr ? QuestionOpcodeOf(control) : nullptr;
  if (op == nullptr) return FALSE;
  if (IsDriveQuestion(control)) return IsInstalled(const_cast<SetupControl *>(control));
  const UINTN width = GetQuestionWidth(op);
  auto *stored = static_cast<UINT8 *>(AllocateZeroPool(width + 1));
  if (stored == nullptr) return TRUE;  // unknown: ask for the current password
  BOOLEAN any = FALSE;
  if (!EFI_ERROR(ReadCachedValue(control->VariableIndex, GetQuestionOffset(op, control->HiiHandle), width, stored, FALSE))) {
    for (UINTN i = 0; i < width; ++i) any |= stored[i] != 0;
  }
  WipeMemory(stored, width);
  FreeAndClear(&stored);
  return any;
}

EFI_STATUS CheckPasswordDialog(LayoutNode *Root, PasswordResult *Result) {
  PasswordDialogState &dialog = gPages.Password;
  SetupControl *control = dialog.Control;
  const UINT8 *op = control != nullptr ? QuestionOpcodeOf(control) : nullptr;
  if (Result == nullptr || Root == nullptr || Root != dialog.Page.Root() || op == nullptr) return EFI_NOT_READY;
  const UINTN capacity = PasswordCapacity(control);
  SecretCopy copies[3];
  for (UINTN i = 0; i < 3; ++i) {
    if (!copies[i].Take(dialog.Typed[i], capacity)) return EFI_OUT_OF_RESOURCES;
  }
  // The setup's own and the drives' passwords are compared in upper case.
  if (control->VariableIndex == kEngineSetupIndex || IsDriveQuestion(control)) {
    for (SecretCopy &copy : copies) UpperCaseWide(copy.Text(), copy.Length());
  }
  const SecretCopy &current = copies[0], &fresh = copies[1], &confirm = copies[2];
  const UINT64 minimum = GetQuestionMinimum(op), maximum = GetQuestionMaximum(op);
  const auto fits = [&](const SecretCopy &Text) { return Text.Length() >= minimum && Text.Length() <= maximum; };
  const BOOLEAN acceptable = fits(fresh) && fits(confirm) && SameText(fresh, confirm);

  dialog.Installed = IsInstalled(control);
  if (current.Length() != 0) {
    if (VerifyPasswordQuestion(control, current.Text(), current.Length()) == FieldMatch::NoMatch) {
      *Result = PasswordResult::WrongCurrent;
    } else if (fresh.Length() == 0 && confirm.Length() == 0 && !IsDriveQuestion(control)) {
      *Result = PasswordResult::ClearRequested;
    } else {
      *Result = acceptable ? Store(control, current, confirm) : PasswordResult::Invalid;
    }
  } else if (dialog.Installed) {
    *Result = PasswordResult::Invalid;
  } else {
    *Result = acceptable ? Store(control, current, confirm) : PasswordResult::Invalid;
  }
  dialog.Installed = FALSE;
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
