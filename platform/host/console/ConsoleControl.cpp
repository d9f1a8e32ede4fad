/*
 * Serves the console control protocol by passing each static entry on to the object behind the
 * protocol pointer. The mode is kept here and decides whether the text console draws, while
 * locking and the lock state belong to the keyboard.
 */
#include "console/ConsoleControl.h"

namespace vexo::host {

ConsoleControl::ConsoleControl(TextConsole &text, KeyboardInput &keyboard) : text_(text), keyboard_(keyboard) {
  instance_.protocol = {GetModeEntry, SetModeEntry, LockStdInEntry};
  instance_.owner = this;
}

ConsoleControl *ConsoleControl::From(EFI_CONSOLE_CONTROL_PROTOCOL *This) {
  // Works only on the pointer that Protocol() hands out; a copy of the protocol struct has no
  // owner stored behind it.
  return This == nullptr ? nullptr : reinterpret_cast<Instance *>(This)->owner;
}

EFI_STATUS ConsoleControl::SetMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
  // A value outside the two accepted modes is refused before mode_ or the text console changes.
  if (mode != EfiConsoleControlScreenText && mode != EfiConsoleControlScreenGraphics) return EFI_INVALID_PARAMETER;
  mode_ = mode;
  text_.SetDrawing(mode == EfiConsoleControlScreenText);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ConsoleControl::GetModeEntry(EFI_CONSOLE_CONTROL_PROTOCOL *This,
                                               EFI_CONSOLE_CONTROL_SCREEN_MODE *Mode, BOOLEAN *GopUgaExists,
                                               BOOLEAN *StdInLocked) {
  ConsoleControl *self = From(This);
  if (self == nullptr || Mode == nullptr) return EFI_INVALID_PARAMETER;
  *Mode = self->mode_;
  // Only Mode is required; a null pointer for either of the other two skips that answer.
  if (GopUgaExists != nullptr) *GopUgaExists = TRUE;
  if (StdInLocked != nullptr) *StdInLocked = self->keyboard_.Locked() ? TRUE : FALSE;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ConsoleControl::SetModeEntry(EFI_CONSOLE_CONTROL_PROTOCOL *This,
                                               EFI_CONSOLE_CONTROL_SCREEN_MODE Mode) {
  ConsoleControl *self = From(This);
  return self ? self->SetMode(Mode) : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI ConsoleControl::LockStdInEntry(EFI_CONSOLE_CONTROL_PROTOCOL *This, CHAR16 *Password) {
  ConsoleControl *self = From(This);
  return self ? self->keyboard_.Lock(Password) : EFI_INVALID_PARAMETER;
}

}  // namespace vexo::host
