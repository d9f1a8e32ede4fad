// The simulated board's serial console on the host terminal: the text console is mirrored to
// it (TextConsole's VT100 mirror) and what is typed there reaches the keyboard. The terminal
// is put in raw mode for the session and restored at the end, also on Ctrl+C.
#pragma once

#include <uefi/Uefi.h>

#include <cstdio>
#include <deque>
#include <functional>

#include "console/KeyboardInput.h"
#include "console/Vt100Keys.h"

namespace vexo::host {

class SerialTerminal {
 public:
  static constexpr UINT64 kPollMicros = 10'000;
  static constexpr char kPowerOffKey = 0x1D;  // Ctrl+]: leave, as telnet does

  SerialTerminal(std::FILE *in, std::FILE *out);
  ~SerialTerminal();
  SerialTerminal(const SerialTerminal &) = delete;
  SerialTerminal &operator=(const SerialTerminal &) = delete;

  // Whether standard input is a terminal.
  static bool IsTerminal();

  // Polls the terminal on a timer of this boot and types what arrives; PowerOff runs on Ctrl+].
  EFI_STATUS Attach(EFI_BOOT_SERVICES *bs, KeyboardInput &keyboard, std::function<void()> powerOff);
  // Before the boot's platform goes (its timer goes with it).
  void Detach();

 private:
  static VOID EFIAPI OnPoll(EFI_EVENT Event, VOID *Context);
  void Poll();

  int inFd_ = -1;
  std::FILE *out_;
  bool raw_ = false;
  KeyboardInput *keyboard_ = nullptr;
  std::function<void()> powerOff_;
  Vt100Decoder decoder_;
  std::deque<ParsedKey> typed_;  // decoded, not yet handed to the keyboard
};

}  // namespace vexo::host
