// Console control: switches the screen between the text console and graphics (text then lands
// only in the console's shadow) and locks standard input behind a password.
#pragma once

#include <uefi/ConsoleControl.h>

#include "console/KeyboardInput.h"
#include "console/TextConsole.h"

namespace vexo::host {

class ConsoleControl {
 public:
  ConsoleControl(TextConsole &text, KeyboardInput &keyboard);
  ConsoleControl(const ConsoleControl &) = delete;
  ConsoleControl &operator=(const ConsoleControl &) = delete;

  EFI_CONSOLE_CONTROL_PROTOCOL *Protocol() { return &instance_.protocol; }
  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode() const { return mode_; }
  EFI_STATUS SetMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode);

 private:
  struct Instance {
    EFI_CONSOLE_CONTROL_PROTOCOL protocol;  // first: This points here
    ConsoleControl *owner;
  };
  static ConsoleControl *From(EFI_CONSOLE_CONTROL_PROTOCOL *This);
  static EFI_STATUS EFIAPI GetModeEntry(EFI_CONSOLE_CONTROL_PROTOCOL *This, EFI_CONSOLE_CONTROL_SCREEN_MODE *Mode,
                                        BOOLEAN *GopUgaExists, BOOLEAN *StdInLocked);
  static EFI_STATUS EFIAPI SetModeEntry(EFI_CONSOLE_CONTROL_PROTOCOL *This, EFI_CONSOLE_CONTROL_SCREEN_MODE Mode);
  static EFI_STATUS EFIAPI LockStdInEntry(EFI_CONSOLE_CONTROL_PROTOCOL *This, CHAR16 *Password);

  TextConsole &text_;
  KeyboardInput &keyboard_;
  Instance instance_{};
  EFI_CONSOLE_CONTROL_SCREEN_MODE mode_ = EfiConsoleControlScreenText;
};

}  // namespace vexo::host
