// Plays a key script into the console in the platform's time: a one-shot timer per event, so
// virtual time jumps straight from one event to the next. The position in the script survives
// reboots; each boot re-arms it. When the session ends with the script, the board runs on
// after it until it has booted (the boot the script led to is seen through) or for a minute.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KeyScript.h"
#include "console/HostConsole.h"

namespace vexo::sim {

inline constexpr UINT64 kSettleMicros = 500'000;
// Headless, once the script is over the board runs on until it has booted, or for this long.
inline constexpr UINT64 kRunOnMicros = 60'000'000;

struct ScriptHooks {
  std::function<void(const std::string &name)> screenshot;
  std::function<void(const std::string &text, int line)> expectText;
  std::function<void()> quit;  // also run after the script's end when quitAtEnd is set
  std::function<bool()> booted;  // whether the board has booted (the session can end)
};

class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptEvent> events, ScriptHooks hooks, bool quitAtEnd);

  // Starts (or resumes, after a reboot) the script on this boot's console.
  EFI_STATUS Arm(EFI_BOOT_SERVICES *bs, host::HostConsole &console);
  bool Finished() const { return next_ >= events_.size(); }
  // Script lines of expect-text checks the session ended before reaching.
  std::vector<int> UnreachedExpectLines() const;

 private:
  static VOID EFIAPI OnTimer(EFI_EVENT Event, VOID *Context);
  void RunDue();
  void Run(const ScriptEvent &ev);
  EFI_STATUS ArmNext();

  std::vector<ScriptEvent> events_;
  ScriptHooks hooks_;
  bool quitAtEnd_;
  size_t next_ = 0;
  UINT64 ranOnMicros_ = 0;  // since the script's end
  EFI_BOOT_SERVICES *bs_ = nullptr;
  host::HostConsole *console_ = nullptr;
  EFI_EVENT timer_ = nullptr;
};

}  // namespace vexo::sim
