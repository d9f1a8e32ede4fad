// One vexo-sim session: boots the board on a fresh Platform, plays the boot manager, and boots
// again on every reset over the same variable store until a shutdown, the script's quit or the
// window closing ends it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptRunner.h"
#include "boot/flow/PostManagerProtocol.h"
#include "SimOptions.h"
#include "StateLock.h"
#include "console/HostConsole.h"
#include "console/SdlWindow.h"
#include "console/SerialTerminal.h"
#include "fwbuild/image/ImageSigning.h"

namespace vexo::sim {

struct Screenshot {
  std::string name;
  std::string path;  // empty when it could not be written
  UINT32 width = 0;
  UINT32 height = 0;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
};

inline constexpr int kExitBadInput = 2;

struct SessionResult {
  int exitCode = 0;           // 0 fine, 1 an expectation failed, 2 bad input or no boot possible, 3 reset loop
  int boots = 0;
  bool windowShown = false;
  std::vector<Screenshot> screenshots;
  std::string consoleText;    // everything the text console showed, over all boots
  // The graphical setup's drawn lines, top to bottom, when an expect-text last found its text
  // among them.
  std::vector<std::string> graphicalText;
  std::vector<std::string> finalScreen;
  std::vector<std::string> failures;
  std::vector<std::string> warnings;  // what degraded the boot, also said on stderr as it happens
  std::vector<std::string> log;
  std::string booted;         // "booted Boot0000 \"VEXO OS\" from ...", or empty when nothing booted
};

class Simulator {
 public:
  explicit Simulator(SimOptions options);
  ~Simulator();
  // scriptText overrides --script (in-process sessions pass the script itself).
  SessionResult Run(const std::string *scriptText = nullptr);
  // Warnings only in the result, not on stderr (in-process sessions).
  void QuietWarnings() { quietWarnings_ = true; }

 private:
  bool CheckInputs();
  // The peers of --net, started once for the whole session; false (and Fail) when they cannot run.
  bool StartNetwork();
  void ReportStore(host::Platform &platform);
  void NoteBoot(host::Platform &platform);
  void Boot(host::Platform &platform, host::HostConsole &console);
  void RunHostDrivers(host::Platform &platform, const std::vector<HostDriver> &drivers);
  void DispatchBoardDrivers(host::Platform &platform);
  void ShowPlaceholder(EFI_SYSTEM_TABLE *st, const char16_t *reason, const char16_t *hint);
  bool WaitForKey(EFI_SYSTEM_TABLE *st);
  void WaitForEscape(EFI_SYSTEM_TABLE *st);
  EFI_STATUS StartFramePump(EFI_BOOT_SERVICES *bs);
  void LoadUpdateKey();  // once per session
  // The CSM stand-in, the demo board's legacy devices and, on their first boot, their options.
  void InstallLegacySide(host::Platform &platform);
  static VOID EFIAPI OnFrame(EFI_EVENT Event, VOID *Context);
  void TakeScreenshot(const std::string &name);
  void CheckText(const std::string &text, int line);
  [[noreturn]] void PowerOff();
  void Log(const std::string &line);
  void Warn(const std::string &line);
  // A bad input or a board that cannot boot: said, and the session ends with kExitBadInput.
  void Fail(const std::string &line);
  static bool ReadCapsule(const std::string &path, std::vector<UINT8> *capsule);

  SimOptions options_;
  SessionResult result_;
  std::unique_ptr<ScriptRunner> script_;
  host::SdlWindow window_;
  host::Platform *platform_ = nullptr;
  host::HostConsole *console_ = nullptr;
  std::u16string textBefore_;  // transcripts of earlier boots
  bool updateKeyLoaded_ = false;
  std::string updateKeyPath_;
  std::optional<fwbuild::SigningKey> updateKey_;  // signs the loaders put on the system disk
  std::vector<UINT8> boardImage_;
  bool cannotBoot_ = false;
  bool boardDispatched_ = false;
  bool quietWarnings_ = false;
  StateLock lock_;
  host::SerialTerminal *serial_ = nullptr;
  std::optional<EFI_TIME> rtcReference_;
  std::unique_ptr<host::BoardNetwork> network_;  // outlives each boot's Platform; its peers go with it  // where the next boot's RTC reference starts
};

// The in-process test helper: a whole scripted session (headless, virtual time) with the
// screenshots and the console's text returned instead of only written.
SessionResult RunScriptedSession(SimOptions options, const std::string &script);

}  // namespace vexo::sim
