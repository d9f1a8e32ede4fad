#include "console/SerialTerminal.h"

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vexo::host {
namespace {

// One terminal per process: the settings to restore, reachable from the signal handler.
struct termios gSavedTermios {};
int gRawFd = -1;

void RestoreTerminal() {
  if (gRawFd >= 0) tcsetattr(gRawFd, TCSANOW, &gSavedTermios);
}

extern "C" void OnTerminatingSignal(int signal) {
  RestoreTerminal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

bool SerialTerminal::IsTerminal() { return isatty(STDIN_FILENO) == 1; }

SerialTerminal::SerialTerminal(std::FILE *in, std::FILE *out) : inFd_(fileno(in)), out_(out) {
  std::setvbuf(out, nullptr, _IONBF, 0);  // the mirror reaches the terminal as it is written
  if (isatty(inFd_) == 1 && gRawFd < 0 && tcgetattr(inFd_, &gSavedTermios) == 0) {
    struct termios raw = gSavedTermios;
    // Bytes as typed: no line editing, no echo, no CR/LF translation; Ctrl+C still interrupts.
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | ISTRIP);
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inFd_, TCSANOW, &raw) == 0) {
      gRawFd = inFd_;
      raw_ = true;
      std::signal(SIGINT, OnTerminatingSignal);
      std::signal(SIGTERM, OnTerminatingSignal);
      std::signal(SIGHUP, OnTerminatingSignal);
    }
  }
  const int flags = fcntl(inFd_, F_GETFL);
  if (flags >= 0) fcntl(inFd_, F_SETFL, flags | O_NONBLOCK);
}

SerialTerminal::~SerialTerminal() {
  // The terminal's own colours and cursor back, and what follows on a line of its own.
  std::fputs("\x1b[0m\x1b[?25h\r\n", out_);
  const int flags = fcntl(inFd_, F_GETFL);
  if (flags >= 0) fcntl(inFd_, F_SETFL, flags & ~O_NONBLOCK);
  if (raw_) {
    RestoreTerminal();
    gRawFd = -1;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
  }
}

EFI_STATUS SerialTerminal::Attach(EFI_BOOT_SERVICES *bs, KeyboardInput &keyboard, std::function<void()> powerOff) {
  keyboard_ = &keyboard;
  powerOff_ = std::move(powerOff);
  EFI_EVENT timer = nullptr;
  EFI_STATUS status = bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnPoll, this, &timer);
  if (EFI_ERROR(status)) return status;
  return bs->SetTimer(timer, TimerPeriodic, kPollMicros * 10);
}

void SerialTerminal::Detach() { keyboard_ = nullptr; }

VOID EFIAPI SerialTerminal::OnPoll(EFI_EVENT, VOID *Context) { static_cast<SerialTerminal *>(Context)->Poll(); }

void SerialTerminal::Poll() {
  if (keyboard_ == nullptr) return;
  std::string bytes;
  char chunk[256];
  for (;;) {
    const ssize_t n = read(inFd_, chunk, sizeof(chunk));
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  if (bytes.find(kPowerOffKey) != std::string::npos) {
    if (powerOff_) powerOff_();
    return;
  }
  for (const ParsedKey &key : bytes.empty() ? decoder_.Idle() : decoder_.Feed(bytes)) typed_.push_back(key);
  // One key at a time, when the last one was taken: readers that drop type-ahead lose none of
  // a pasted or quickly typed text.
  if (!typed_.empty() && keyboard_->Pending() == 0) {
    const ParsedKey key = typed_.front();
    typed_.pop_front();
    keyboard_->Press(key.scanCode, key.unicodeChar, key.shiftState);
  }
}

}  // namespace vexo::host
