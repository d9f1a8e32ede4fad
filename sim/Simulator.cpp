#include "Simulator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <lib/Utf16.h>

#include "console/PngWriter.h"
#ifdef VEXO_SIM_BOARD
#include "BoardMedia.h"
#include "FactoryInstall.h"
#include "board/data/BoardGuids.h"
#include "board/data/UpdateKeyFiles.h"
#include "board/driver/BoardImageDispatch.h"
#include "board/driver/SecureBootVariables.h"
#include "engine/core/DriverEntry.h"
#include "loader/OsLoaderImages.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "board/devices/DemoLegacyDevices.h"
#endif

namespace vexo::sim {
namespace {

constexpr UINT64 kPostMicros = 200'000;     // the short POST between consoles and the handshake
constexpr UINT64 kFrameIntervalMicros = 16'000;
const EFI_GUID kHostDriverImageGuid = {0x5e1f0c2a, 0x7b3d, 0x4c55, {0x9a, 0x61, 0x0d, 0x2e, 0x8b, 0x47, 0xc3, 0x19}};

void EnsureParent(const std::string &path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

}  // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {}
Simulator::~Simulator() = default;

void Simulator::Log(const std::string &line) {
  result_.log.push_back(line);
  if (!options_.headless || std::getenv("VEXO_LOG") != nullptr) std::fprintf(stderr, "vexo-sim: %s\n", line.c_str());
}

[[noreturn]] void Simulator::PowerOff() {
  platform_->RuntimeServices()->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  throw host::PlatformReset{EfiResetShutdown, EFI_SUCCESS};  // ResetSystem never returns
}

SessionResult Simulator::Run(const std::string *scriptText) {
  result_ = SessionResult{};
  std::string script;
  if (scriptText != nullptr) {
    script = *scriptText;
  } else if (!options_.scriptPath.empty()) {
    std::ifstream in(options_.scriptPath);
    if (!in) {
      result_.failures.push_back("cannot read script " + options_.scriptPath);
      result_.exitCode = 2;
      return result_;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    script = ss.str();
  }
  const bool scripted = scriptText != nullptr || !options_.scriptPath.empty();

  if (!options_.headless) {
    std::string why;
    if (window_.Open("vexo-sim", host::kDefaultDisplayModes[1].width, host::kDefaultDisplayModes[1].height, &why)) {
      result_.windowShown = true;
    } else {
      Log("no window (" + why + "), running headless");
      options_.headless = true;
    }
  }
  const host::TimeMode time = options_.time.value_or(options_.headless ? host::TimeMode::Virtual : host::TimeMode::Real);

  if (scripted) {
    std::vector<ScriptEvent> events;
    std::string error;
    if (!ParseKeyScript(script, events, error)) {
      result_.failures.push_back("script " + error);
      result_.exitCode = 2;
      return result_;
    }
    ScriptHooks hooks{[this](const std::string &n) { TakeScreenshot(n); },
                      [this](const std::string &t, int line) { CheckText(t, line); }, [this] { PowerOff(); }};
    // A window stays open after the script; headless the session ends with it.
    script_ = std::make_unique<ScriptRunner>(std::move(events), std::move(hooks), options_.headless);
  }

  if (!options_.nvramPath.empty()) EnsureParent(options_.nvramPath);
  if (options_.usbDirs.empty()) options_.usbDirs.push_back("state/usb");
  for (const std::string &dir : options_.usbDirs) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  if (options_.disks.empty() && !options_.systemDiskDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.systemDiskDir, ec);
  }

  for (;;) {
    if (result_.boots >= options_.maxBoots) {
      result_.failures.push_back("more than " + std::to_string(options_.maxBoots) + " boots: reset loop");
      result_.exitCode = 3;
      break;
    }
    ++result_.boots;
    host::PlatformOptions po;
    po.time = time;
    po.variableStorePath = options_.nvramPath;
    host::Platform platform(po);
    host::ConsoleOptions co;
    co.serialMirror = options_.serialMirror ? stdout : nullptr;
    host::HostConsole &console = platform.Attach(std::make_unique<host::HostConsole>(co));
    platform_ = &platform;
    console_ = &console;
    bool again = false;
    try {
      Boot(platform, console);
    } catch (const host::PlatformReset &reset) {
      again = reset.type != EfiResetShutdown;
      Log(again ? "reset: rebooting" : "power off");
    }
    textBefore_ += console.Text().Transcript();
    result_.finalScreen = console.Text().ScreenLines();
    window_.Present(console.Display().Screen());
    platform_ = nullptr;
    console_ = nullptr;
    if (!again) break;
  }
  window_.Close();
  // A check the session never reached is a failed check, not a passed one.
  if (script_) {
    for (int line : script_->UnreachedExpectLines()) {
      result_.failures.push_back("line " + std::to_string(line) + ": expect-text never reached (the session ended)");
    }
  }
  result_.consoleText = Utf16ToUtf8(textBefore_);
  if (result_.exitCode == 0 && !result_.failures.empty()) result_.exitCode = 1;
  return result_;
}

void Simulator::Boot(host::Platform &platform, host::HostConsole &console) {
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  EFI_BOOT_SERVICES *bs = st->BootServices;
  DispatchBoardDrivers(platform);

  // Armed before the consoles: what they wake (a drive's password prompt) waits for keys.
  EFI_STATUS status = EFI_SUCCESS;
  if (window_.IsOpen()) StartFramePump(bs);
  if (script_) {
    status = script_->Arm(bs, console);
    if (EFI_ERROR(status)) Log("script timer failed: status " + std::to_string(status));
  } else if (options_.headless) {
    status = StartSessionLimit(bs);
    if (EFI_ERROR(status)) Log("session limit timer failed: status " + std::to_string(status));
  }

  // The boot manager's part: consoles in a real board's order, then a short POST.
  status = console.InstallAll(st);
  if (EFI_ERROR(status)) {
    Log("console installation failed: status " + std::to_string(status));
    return;
  }
  bs->Stall(kPostMicros);

  VOID *iface = nullptr;
  EFI_GUID postManager = POST_MANAGER_PROTOCOL_GUID;
  if (EFI_ERROR(bs->LocateProtocol(&postManager, nullptr, &iface)) || iface == nullptr) {
    ShowPlaceholder(st, u"No front-end driver on this board yet.");
    WaitForEscape(st);
    return;
  }
  status = static_cast<PostManagerProtocol *>(iface)->RunBootFlow();
  Log("boot flow returned status " + std::to_string(status));
  ShowPlaceholder(st, u"The boot flow has ended.");
  WaitForEscape(st);
}

void Simulator::DispatchBoardDrivers(host::Platform &platform) {
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  for (size_t i = 0; i < options_.hostDrivers.size(); ++i) {
    // Each driver gets an image handle of its own, as LoadImage would give it.
    EFI_HANDLE image = nullptr;
    EFI_GUID marker = kHostDriverImageGuid;
    EFI_STATUS status = st->BootServices->InstallProtocolInterface(&image, &marker, EFI_NATIVE_INTERFACE, nullptr);
    if (EFI_ERROR(status)) {
      Log("no image handle for host driver " + std::to_string(i));
      continue;
    }
    status = options_.hostDrivers[i](image, st);
    if (EFI_ERROR(status)) Log("host driver " + std::to_string(i) + " failed: status " + std::to_string(status));
  }
#ifdef VEXO_SIM_BOARD
  // The board image: its volume and the board's drivers, the drives and media, the factory
  // boot options, then the front end's own file. The program defaults to the built board;
  // in-process sessions boot one only when given.
  std::vector<UINT8> image;
  if (!options_.boardPath.empty() && !board::ReadBoardImage(options_.boardPath, &image)) {
    Log("board image " + options_.boardPath + " cannot be read");
    return;
  }
  if (image.empty()) return;
  host::RegisterHostEntryPoint(board::kFrontEndEntryName, ModuleEntry);
  host::RegisterOsLoaderEntryPoints();
  EFI_STATUS status = PublishPlatformLanguages(platform.RuntimeServices());
  if (EFI_ERROR(status)) Log("platform languages not published: status " + std::to_string(status));
  LoadUpdateKey();
  board::BoardDispatchResult dispatched;
  status = board::DispatchBoardImage(platform, std::move(image), false, &dispatched);
  if (EFI_ERROR(status)) {
    Log("board image not dispatched: status " + std::to_string(status));
    return;
  }
  if (EFI_ERROR(dispatched.boardDriverStatus)) {
    Log("board setup driver failed: status " + std::to_string(dispatched.boardDriverStatus));
  }
  if (!options_.enrollDbPath.empty()) Log(board::EnrollDbCertificateFile(platform, options_.enrollDbPath));

  if (options_.disks.empty() && !options_.systemDiskDir.empty()) {
    if (!updateKey_) {
      Log("no update key pair at " + updateKeyPath_ + ": no loaders written to the system disk");
    } else if (EFI_ERROR(status = PrepareSystemDisk(options_.systemDiskDir, *updateKey_))) {
      Log("system disk loaders not written: status " + std::to_string(status));
    }
  }
  const BoardMedia media = AttachBoardMedia(platform, options_, [this](const std::string &line) { Log(line); });
  status = InstallFactoryBootOptions(platform.BootServices(), platform.RuntimeServices(), media.systemPartition,
                                     dispatched.fvHandle);
  if (EFI_ERROR(status)) Log("factory boot options not written: status " + std::to_string(status));
  if (options_.csm) InstallLegacySide(platform);

  EFI_HANDLE frontEnd = nullptr;
  status = board::LoadFrontEnd(platform, dispatched.fvHandle, &frontEnd);
  if (!EFI_ERROR(status)) status = platform.BootServices()->StartImage(frontEnd, nullptr, nullptr);
  if (EFI_ERROR(status)) Log("front end failed: status " + std::to_string(status));
#else
  if (!options_.boardPath.empty()) {
    // Board images need the firmware-volume services; until they are linked the board is empty.
    Log("board image " + options_.boardPath + " not dispatched: firmware-volume support is not built in");
  }
  for (const std::string &disk : options_.disks) Log("disk " + disk + " not attached: storage is not built in");
#endif
}

#ifdef VEXO_SIM_BOARD
void Simulator::InstallLegacySide(host::Platform &platform) {
  board::DemoLegacyDevices devices;
  EFI_STATUS status = board::InstallDemoLegacyDevices(platform, &devices);
  if (!EFI_ERROR(status)) status = board::WriteDemoLegacyBootOptions(platform, devices, kFirstLegacyOption);
  if (EFI_ERROR(status)) Log("legacy devices not installed: status " + std::to_string(status));
}

void Simulator::LoadUpdateKey() {
  if (updateKeyLoaded_) return;
  updateKeyLoaded_ = true;
  updateKeyPath_ = options_.updateKeyPath.empty() ? board::DefaultUpdateKeyPath() : options_.updateKeyPath;
  updateKey_ = board::ReadUpdateKeyPair(updateKeyPath_);
}
#endif

EFI_STATUS Simulator::StartSessionLimit(EFI_BOOT_SERVICES *bs) {
  EFI_EVENT limit = nullptr;
  EFI_STATUS status = bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnSessionLimit, this, &limit);
  if (EFI_ERROR(status)) return status;
  return bs->SetTimer(limit, TimerRelative, options_.headlessLimitMicros * 10);
}

VOID EFIAPI Simulator::OnSessionLimit(EFI_EVENT, VOID *Context) {
  auto *self = static_cast<Simulator *>(Context);
  self->Log("headless session limit reached: power off");
  self->PowerOff();
}

void Simulator::ShowPlaceholder(EFI_SYSTEM_TABLE *st, const char16_t *reason) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = st->ConOut;
  if (out == nullptr) return;
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_WHITE, EFI_BLUE));
  out->ClearScreen(out);
  out->SetCursorPosition(out, 2, 1);
  out->OutputString(out, const_cast<CHAR16 *>(u"vexo-sim: simulated board"));
  out->SetCursorPosition(out, 2, 3);
  out->OutputString(out, const_cast<CHAR16 *>(reason));
  out->SetCursorPosition(out, 2, 5);
  out->OutputString(out, const_cast<CHAR16 *>(u"Press Esc to power off."));
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK));
}

void Simulator::WaitForEscape(EFI_SYSTEM_TABLE *st) {
  if (st->ConIn == nullptr) return;
  for (;;) {
    UINTN index = 0;
    EFI_EVENT wait = st->ConIn->WaitForKey;
    // In virtual time a wait that nothing can end returns an error: the session is over.
    if (EFI_ERROR(st->BootServices->WaitForEvent(1, &wait, &index))) return;
    EFI_INPUT_KEY key{};
    if (!EFI_ERROR(st->ConIn->ReadKeyStroke(st->ConIn, &key)) && key.ScanCode == SCAN_ESC) return;
  }
}

EFI_STATUS Simulator::StartFramePump(EFI_BOOT_SERVICES *bs) {
  EFI_EVENT frame = nullptr;
  EFI_STATUS status = bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnFrame, this, &frame);
  if (EFI_ERROR(status)) return status;
  return bs->SetTimer(frame, TimerPeriodic, kFrameIntervalMicros * 10);
}

VOID EFIAPI Simulator::OnFrame(EFI_EVENT, VOID *Context) {
  auto *self = static_cast<Simulator *>(Context);
  if (self->console_ == nullptr) return;
  self->window_.Present(self->console_->Display().Screen());
  if (!self->window_.Pump(*self->console_)) self->PowerOff();
}

void Simulator::TakeScreenshot(const std::string &name) {
  const host::FrameBuffer &fb = console_->Display().Screen();
  Screenshot shot;
  shot.name = name;
  shot.width = fb.Width();
  shot.height = fb.Height();
  shot.pixels.assign(fb.Data(), fb.Data() + static_cast<size_t>(fb.Width()) * fb.Height());
  if (!options_.screenshotDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshotDir, ec);
    const std::string path = (std::filesystem::path(options_.screenshotDir) / (name + ".png")).string();
    std::string error;
    if (host::WritePng(fb, path, &error)) {
      shot.path = path;
    } else {
      result_.failures.push_back("screenshot " + name + ": " + error);
    }
  }
  result_.screenshots.push_back(std::move(shot));
}

void Simulator::CheckText(const std::string &text, int line) {
  for (const std::string &row : console_->Text().ScreenLines()) {
    if (row.find(text) != std::string::npos) return;
  }
  result_.failures.push_back("line " + std::to_string(line) + ": expected text \"" + text + "\" is not on the screen");
}

SessionResult RunScriptedSession(SimOptions options, const std::string &script) {
  options.headless = true;
  if (!options.time) options.time = host::TimeMode::Virtual;
  Simulator sim(std::move(options));
  return sim.Run(&script);
}

}  // namespace vexo::sim
