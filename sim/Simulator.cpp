/*
 * Runs one simulated firmware session, from checked options to a SessionResult. Run parses the
 * script, checks the inputs, locks the state and starts window, network and serial console. It
 * then loops: a pass builds a new Platform and console, calls Boot, and repeats when a reset other
 * than a shutdown arrives as a PlatformReset exception. Boot dispatches drivers, arms the key
 * sources, installs the consoles and hands over to the post-manager protocol. Callbacks reach the
 * current boot through platform_ and console_, which are null between passes. cannotBoot_ carries
 * a fatal failure out of functions that return nothing.
 */
#include "Simulator.h"

#include <algorithm>

#include <uefi/Capsule.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <lib/Utf16.h>

#include "StatusText.h"
#include "board/data/BoardNetworkSettings.h"
#include "Clock.h"
#include "HobList.h"
#include "VariableStore.h"
#include "console/PngWriter.h"
#include "console/SerialTerminal.h"
#include "loader/OsLoaderImages.h"
#ifdef VEXO_SIM_BOARD
#include "BoardMedia.h"
#include "FactoryInstall.h"
#include "board/data/BoardGuids.h"
#include "board/data/UpdateKeyFiles.h"
#include "board/driver/BoardImageDispatch.h"
#include "board/driver/SecureBootVariables.h"
#include "engine/core/DriverEntry.h"
#include "fv/FvParser.h"
#include "platform/host/board/ResetRequestDriver.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "board/devices/DemoLegacyDevices.h"
#include "platform/host/loader/StandInScreen.h"
#include "toolkit/session/GraphicalSession.h"
#include "toolkit/view/ViewTreeDump.h"
#include "update/image/FlashInterface.h"
#endif

namespace vexo::sim {
namespace {

constexpr UINT64 kPostMicros = 200'000;     // the short POST between consoles and the handshake
constexpr UINT64 kFrameIntervalMicros = 16'000;
const EFI_GUID kHostDriverImageGuid = {0x5e1f0c2a, 0x7b3d, 0x4c55, {0x9a, 0x61, 0x0d, 0x2e, 0x8b, 0x47, 0xc3, 0x19}};

// A bare file name such as "store.bin" has an empty parent and needs no folder. An error from
// creating the folders is dropped here, so the caller learns of it only when it uses the path.
void EnsureParent(const std::string &path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool IsFolder(const std::string &path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string &path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string Quoted(const std::u16string &text) { return "\"" + Utf16ToUtf8(text) + "\""; }

}  // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {}
Simulator::~Simulator() = default;

// The line is kept in the result in every case; stderr gets it only with a window session or when
// VEXO_LOG is set, whatever its value.
void Simulator::Log(const std::string &line) {
  result_.log.push_back(line);
  if (!options_.headless || std::getenv("VEXO_LOG") != nullptr) std::fprintf(stderr, "vexo-sim: %s\n", line.c_str());
}

void Simulator::Warn(const std::string &line) {
  result_.warnings.push_back(line);
  if (!quietWarnings_) std::fprintf(stderr, "vexo-sim: %s\n", line.c_str());
}

// Records the failure but neither prints it nor stops the caller, which has to return by itself or
// test cannotBoot_ later. The flag is not cleared again, so one failure also keeps Run from
// starting another boot.
void Simulator::Fail(const std::string &line) {
  result_.failures.push_back(line);
  result_.exitCode = kExitBadInput;
  cannotBoot_ = true;
}

// Everything the session needs from outside, checked before the store is opened, so that a
// bad input ends the run with the store as it was.
bool Simulator::CheckInputs() {
  // The checks don't stop at the first problem: two missing USB folders and a missing disk give
  // three failures in one run. An empty store path skips this test.
  if (!options_.nvramPath.empty() && IsFolder(options_.nvramPath)) {
    Fail("--nvram " + options_.nvramPath + " is a folder, not a store file: " + StatusText(EFI_ACCESS_DENIED));
  }
  for (const std::string &dir : options_.usbDirs) {
    if (!IsFolder(dir)) Fail("USB folder " + dir + " not found: " + StatusText(EFI_NOT_FOUND));
  }
  for (const std::string &disk : options_.disks) {
    if (!IsFile(disk)) Fail("disk image " + disk + " not found: " + StatusText(EFI_NOT_FOUND));
  }
  if (!options_.updateServerDir.empty()) {
    if (options_.net == host::BoardNetworkMode::None) {
      Fail("--update-server needs a network (--net ns or --net loopback): " + StatusText(EFI_INVALID_PARAMETER));
    } else if (!IsFolder(options_.updateServerDir)) {
      Fail("update server folder " + options_.updateServerDir + " not found: " + StatusText(EFI_NOT_FOUND));
    }
  }
  if (!options_.updateKeyPath.empty() && !IsFile(options_.updateKeyPath)) {
    Fail("update key " + options_.updateKeyPath + " not found: " + StatusText(EFI_NOT_FOUND));
  }
#ifdef VEXO_SIM_BOARD
  if (!options_.boardPath.empty()) {
    // The image is read once, into boardImage_, and each boot dispatches from that copy. A missing
    // file short-circuits the read and shares its message.
    if (!IsFile(options_.boardPath) || !board::ReadBoardImage(options_.boardPath, &boardImage_)) {
      Fail("board image " + options_.boardPath + " cannot be read: " + StatusText(EFI_NOT_FOUND));
    } else {
      // The parsed view is thrown away: parsing here serves to reject a damaged volume before the
      // lock, the window and the store are touched.
      host::FvView fv;
      const EFI_STATUS status = host::ParseFirmwareVolume(boardImage_, &fv);
      if (EFI_ERROR(status)) {
        Fail("board image " + options_.boardPath + " is not a firmware volume (truncated or damaged): " +
             StatusText(status));
      }
    }
  }
#endif
  return !cannotBoot_;
}

bool Simulator::StartNetwork() {
  // No network counts as success and leaves network_ null, which is why Run tests the pointer
  // before it installs the NIC.
  if (options_.net == host::BoardNetworkMode::None) return true;
  host::BoardNetworkOptions net;
  net.mode = options_.net;
  net.updateHosts.assign(std::begin(board::kBoardUpdateHosts), std::end(board::kBoardUpdateHosts));
  if (!options_.updateServerDir.empty()) {
    std::error_code ec;
    net.updateServerDir = std::filesystem::absolute(options_.updateServerDir, ec).string();
  }
  // The peers' logs beside the store, one folder per session's state.
  const std::filesystem::path state = std::filesystem::path(options_.nvramPath).parent_path();
  // A store at "state/nvram.bin" puts the logs in "state/net"; a store path without a folder, or
  // no store at all, gives "net" under the current directory.
  net.logDir = (state.empty() ? std::filesystem::path("net") : state / "net").string();
  std::error_code ec;
  std::filesystem::create_directories(net.logDir, ec);
  std::string why;
  network_ = host::BoardNetwork::Start(net, &why);
  if (!network_) {
    const char *mode = options_.net == host::BoardNetworkMode::Namespace ? "ns" : "loopback";
    Fail(std::string("--net ") + mode + " cannot run here: " + why + ": " + StatusText(EFI_UNSUPPORTED));
    return false;
  }
  Log(std::string("network: ") +
      (options_.net == host::BoardNetworkMode::Namespace ? "NIC 0 in a network namespace (DHCP and DNS from 10.77.0.1)"
                                                         : "NIC 0 on loopback (192.0.2.10)") +
      "; peer logs in " + net.logDir);
  return true;
}

// What the loading of the store found, said once on stderr.
void Simulator::ReportStore(host::Platform &platform) {
  // Run calls this in the first boot only, before its test of cannotBoot_. Recovered and Lost are
  // warnings and the boot goes on; Unusable goes through Fail, so the board is not booted at all.
  const host::StoreLoadReport report = platform.Variables().LoadReport();
  switch (report.result) {
    case host::StoreLoadResult::Recovered:
      Warn("the variable store " + options_.nvramPath + " was damaged: recovered from its previous generation; "
           "the damaged copy is " + report.damagedCopy);
      break;
    case host::StoreLoadResult::Lost:
      Warn("the variable store " + options_.nvramPath + " was damaged and has no good previous generation: the board "
           "starts empty" + (report.damagedCopy.empty() ? "" : "; the damaged copy is " + report.damagedCopy));
      break;
    case host::StoreLoadResult::Unusable:
      Fail("the variable store " + options_.nvramPath + " is not a file: " + StatusText(EFI_ACCESS_DENIED));
      break;
    case host::StoreLoadResult::Missing:
    case host::StoreLoadResult::Loaded:
      break;
  }
}

// The one stdout line of a session that booted something.
void Simulator::NoteBoot(host::Platform &platform) {
  const host::LoaderOutcome *outcome = host::FindLoaderOutcome(platform);
  const host::LoaderStart *boot = outcome != nullptr ? outcome->Boot() : nullptr;
  // The first boot that started something names the session: once booted is filled, later boots
  // leave it alone. The outcome is looked up on the platform, so this has to run before that
  // boot's Platform is destroyed.
  if (boot == nullptr || !result_.booted.empty()) return;
  std::string line = "booted ";
  if (boot->option) line += Utf16ToUtf8(host::BootOptionName(*boot->option)) + " ";
  line += Quoted(boot->description);
  const bool legacy = boot->entry == host::kLegacyBootEntry;
  if (!boot->path.empty()) line += (legacy ? " (legacy device " : " from ") + Utf16ToUtf8(boot->path) + (legacy ? ")" : "");
  result_.booted = line;
}

// Ends the session from inside a callback. The PlatformReset exception unwinds to the catch in
// Run, where the shutdown type means no further boot. It goes through platform_, so it may be
// called only while a boot is running.
[[noreturn]] void Simulator::PowerOff() {
  platform_->RuntimeServices()->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  throw host::PlatformReset{EfiResetShutdown, EFI_SUCCESS};  // ResetSystem never returns
}

// The file as a capsule of the flash-update boot: a capsule of the update GUID is taken as it
// is, anything else (an update image) goes behind such a capsule header.
bool Simulator::ReadCapsule(const std::string &path, std::vector<UINT8> *capsule) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<UINT8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.empty()) return false;
  const EFI_GUID guid = DEFAULT_UPDATE_CAPSULE_GUID;
  // The size test comes first so that the compare can't read past the end of a short file. A file
  // that begins with the update GUID is passed on unchanged, and its other header fields are not
  // checked here.
  if (file.size() >= sizeof(EFI_CAPSULE_HEADER) && std::memcmp(file.data(), &guid, sizeof(guid)) == 0) {
    *capsule = std::move(file);
    return true;
  }
  // The size field covers header and payload together: with the 28-byte header, a 100-byte update
  // image gives a capsule of 128 bytes. The flags stay 0.
  EFI_CAPSULE_HEADER header{guid, sizeof(EFI_CAPSULE_HEADER), 0, (UINT32)(sizeof(EFI_CAPSULE_HEADER) + file.size())};
  capsule->assign((const UINT8 *)&header, (const UINT8 *)&header + sizeof(header));
  capsule->insert(capsule->end(), file.begin(), file.end());
  return true;
}

// Only result_ starts afresh here; cannotBoot_, textBefore_ and the loaded key keep their values,
// so an object is meant for one session. Bad scripts and bad inputs return early with
// kExitBadInput, before the window opens or a Platform exists.
SessionResult Simulator::Run(const std::string *scriptText) {
  result_ = SessionResult{};
  std::string script;
  if (scriptText != nullptr) {
    script = *scriptText;
  } else if (!options_.scriptPath.empty()) {
    std::ifstream in(options_.scriptPath);
    if (!in) {
      result_.failures.push_back("cannot read script " + options_.scriptPath + ": " + StatusText(EFI_NOT_FOUND));
      result_.exitCode = kExitBadInput;
      return result_;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    script = ss.str();
  }
  // An in-process script counts even when its text is empty, because the pointer decides and not
  // the content.
  const bool scripted = scriptText != nullptr || !options_.scriptPath.empty();
  std::vector<ScriptEvent> events;
  if (scripted) {
    std::string error;
    if (!ParseKeyScript(script, events, error)) {
      result_.failures.push_back("script " + error + ": " + StatusText(EFI_INVALID_PARAMETER));
      result_.exitCode = kExitBadInput;
      return result_;
    }
  }

  // Every input checked and the state locked before a window opens or the store is read.
  if (options_.usbDirs.empty()) {
    // The default folder is created before CheckInputs, which would otherwise refuse it as missing
    // on a first run. Folders named by the user are not created, so a mistyped path is still
    // reported.
    options_.usbDirs.push_back("state/usb");
    std::error_code ec;
    std::filesystem::create_directories(options_.usbDirs.back(), ec);
  }
  if (!CheckInputs()) return result_;
  if (!options_.nvramPath.empty()) {
    EnsureParent(options_.nvramPath);
    std::string why;
    // The lock is taken before the first Platform opens the store, so that two sessions don't work
    // on the same file. Without a store path there is nothing to share and no lock.
    if (!lock_.Acquire(options_.nvramPath, &why)) {
      Fail(why + ": " + StatusText(EFI_ACCESS_DENIED));
      return result_;
    }
  }

  if (!options_.headless) {
    std::string why;
    if (window_.Open("vexo-sim", host::kDefaultDisplayModes[1].width, host::kDefaultDisplayModes[1].height, &why)) {
      result_.windowShown = true;
    } else {
      // Logged before headless is set, since Log would otherwise keep the reason off stderr. From
      // here on the session follows the headless rules, including the need for a script or a
      // terminal.
      Log("no window (" + why + "), running headless");
      options_.headless = true;
    }
  }
  if (options_.headless && !scripted && !options_.serialConsole) {
    // Nobody could see or type to the board: a terminal becomes its serial console.
    if (!host::SerialTerminal::IsTerminal()) {
      result_.failures.push_back("headless without a script or a terminal: nothing can use the board "
                                 "(give --script FILE, or run it in a terminal or with --serial)");
      result_.exitCode = kExitBadInput;
      return result_;
    }
    options_.serialConsole = true;
  }
  // A person types on the serial console in real time.
  const bool realTimeDefault = !options_.headless || (options_.serialConsole && !scripted);
  // An explicit time option wins. Without one, a window session runs in real time, a headless
  // script in virtual time, and a headless serial console without a script in real time again.
  const host::TimeMode time = options_.time.value_or(realTimeDefault ? host::TimeMode::Real : host::TimeMode::Virtual);
  if (!StartNetwork()) {
    window_.Close();
    return result_;
  }

  if (scripted) {
    // The hooks hold this and look up platform_ and console_ when called, so the same hooks work
    // in each boot. The last one tells the runner whether the current boot has started a loader,
    // and answers false when no platform is up.
    ScriptHooks hooks{[this](const std::string &n) { TakeScreenshot(n); },
                      [this](const std::string &t, int line) { CheckText(t, line); }, [this] { PowerOff(); },
                      [this] {
                        const host::LoaderOutcome *outcome =
                            platform_ != nullptr ? host::FindLoaderOutcome(*platform_) : nullptr;
                        return outcome != nullptr && outcome->Boot() != nullptr;
                      }};
    // A window stays open after the script; headless the session ends once the board has
    // booted after it.
    script_ = std::make_unique<ScriptRunner>(std::move(events), std::move(hooks), options_.headless);
  }

  std::unique_ptr<host::SerialTerminal> serial;
  if (options_.serialConsole) {
    if (!quietWarnings_) {
      std::fprintf(stderr, "vexo-sim: this terminal is the board's serial console (DEL or F2: setup, F8: boot menu, "
                           "Ctrl+]: power off)\n");
    }
    // The terminal lives for the whole session and is attached again in each boot. serial_ is a
    // plain alias for Boot to use and is cleared before the owner is destroyed.
    serial = std::make_unique<host::SerialTerminal>(stdin, stdout);
    serial_ = serial.get();
  }
  if (options_.disks.empty() && !options_.systemDiskDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.systemDiskDir, ec);
  }

  std::vector<UINT8> capsule;
  if (!options_.capsulePath.empty() && !ReadCapsule(options_.capsulePath, &capsule)) {
    result_.failures.push_back("cannot read capsule " + options_.capsulePath + ": " + StatusText(EFI_NOT_FOUND));
    result_.exitCode = kExitBadInput;
    return result_;
  }

  for (;;) {
    // Tested before the count goes up, so maxBoots boots are allowed in full: with a limit of 3,
    // boots 1 to 3 run and a third reset ends the session here with exit code 3.
    if (result_.boots >= options_.maxBoots) {
      result_.failures.push_back("more than " + std::to_string(options_.maxBoots) + " boots: reset loop");
      result_.exitCode = 3;
      break;
    }
    ++result_.boots;
    host::PlatformOptions po;
    po.time = time;
    po.variableStorePath = options_.nvramPath;
    // In virtual time the RTC's reference runs on from where the last boot left it (the first
    // boot starts at the fixed date); its offset, set by SetTime, comes from the CMOS store.
    if (time == host::TimeMode::Virtual && rtcReference_) po.rtcStart = *rtcReference_;
    // The capsule is handed over once: the boot after the update's reset is a normal one.
    const bool flashUpdate = result_.boots == 1 && !capsule.empty();
    if (flashUpdate) po.bootMode = BOOT_ON_FLASH_UPDATE;
    host::Platform platform(po);
    // The capsule has to be in the HOB list before Boot runs, because the drivers started there
    // look at a platform whose boot mode already says flash update.
    if (flashUpdate) platform.Hobs().AddCapsuleHob(capsule);
    host::ConsoleOptions co;
    co.serialMirror = options_.serialConsole ? stdout : nullptr;
    if (options_.displayMode) {
      std::vector<host::DisplayMode> &modes = co.display.modes;
      if (options_.displayOnly) modes.clear();
      auto same = [&](const host::DisplayMode &m) {
        return m.width == options_.displayMode->width && m.height == options_.displayMode->height;
      };
      // A mode already in the list is selected by its index, otherwise it is appended: a new size
      // on a list of three becomes mode 3. With displayOnly the list was emptied, so the requested
      // mode is the only one, at index 0.
      auto found = std::find_if(modes.begin(), modes.end(), same);
      if (found == modes.end()) found = modes.insert(modes.end(), *options_.displayMode);
      co.display.initialMode = (UINT32)(found - modes.begin());
    }
    host::HostConsole &console = platform.Attach(std::make_unique<host::HostConsole>(co));
    // From here the script hooks, the frame timer and PowerOff can reach this boot. Both pointers
    // are cleared again at the end of the pass, before platform goes out of scope and takes the
    // console with it.
    platform_ = &platform;
    console_ = &console;
    if (result_.boots == 1) ReportStore(platform);
    if (network_ && host::BoardNetwork::StackEnabled(platform)) {
      const EFI_STATUS status = network_->Install(platform);
      if (EFI_ERROR(status)) Warn("the board's NIC not installed: " + StatusText(status));
    }
    bool again = false;
    // ReportStore may have failed the session just above. A Boot that returns normally leaves
    // again false and ends the loop, so only a thrown reset of a type other than shutdown starts
    // another pass.
    if (!cannotBoot_) {
      try {
        Boot(platform, console);
      } catch (const host::PlatformReset &reset) {
        again = reset.type != EfiResetShutdown;
        Log(again ? "reset: rebooting" : "power off");
      }
    }
    NoteBoot(platform);
    // Taken while the platform still exists, so that the next boot in virtual time continues from
    // this moment instead of the fixed start date.
    rtcReference_ = platform.GetClock().ReferenceNow();
    if (serial_ != nullptr) serial_->Detach();
    // The transcript grows over all boots, while finalScreen is overwritten in each pass and ends
    // up holding the last boot's screen.
    textBefore_ += console.Text().Transcript();
    result_.finalScreen = console.Text().ScreenLines();
    window_.Present(console.Display().Screen());
    platform_ = nullptr;
    console_ = nullptr;
    if (!again || cannotBoot_) break;
  }
  serial_ = nullptr;
  serial.reset();
  window_.Close();
  network_.reset();  // every peer stopped by its pid
  // A check the session never reached is a failed check, not a passed one.
  if (script_) {
    for (int line : script_->UnreachedExpectLines()) {
      result_.failures.push_back("line " + std::to_string(line) + ": expect-text never reached (the session ended)");
    }
  }
  result_.consoleText = Utf16ToUtf8(textBefore_);
  // Failed expectations and unwritten screenshots add to failures without setting a code, so they
  // turn 0 into 1 here. The more specific codes 2 and 3 stay as they are.
  if (result_.exitCode == 0 && !result_.failures.empty()) result_.exitCode = 1;
  return result_;
}

// One boot from drivers to boot flow. It ends either by returning, which ends the session, or by a
// PlatformReset passing through it to Run. Nothing here may swallow that exception.
void Simulator::Boot(host::Platform &platform, host::HostConsole &console) {
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  EFI_BOOT_SERVICES *bs = st->BootServices;
  DispatchBoardDrivers(platform);

  // Armed before the consoles: what they wake (a drive's password prompt) waits for keys.
  EFI_STATUS status = EFI_SUCCESS;
  // DispatchBoardDrivers returns nothing, so its fatal failures show only in this flag. Going on
  // would start consoles and the boot flow on a half-built board.
  if (cannotBoot_) return;
  if (window_.IsOpen()) StartFramePump(bs);
  if (serial_ != nullptr) {
    status = serial_->Attach(bs, console.Keyboard(), [this] { PowerOff(); });
    if (EFI_ERROR(status)) Warn("the serial console takes no keys: " + StatusText(status));
  }
  if (script_) {
    // The runner outlives the boot but its timer belongs to this boot's services, so it is armed
    // anew each time and carries on with the events still to come.
    status = script_->Arm(bs, console);
    if (EFI_ERROR(status)) Warn("script timer failed: " + StatusText(status));
  }

  // The boot manager's part: consoles in a real board's order, then a short POST.
  status = console.InstallAll(st);
  if (EFI_ERROR(status)) {
    Fail("console installation failed: " + StatusText(status));
    return;
  }
  // The board's on-screen keyboard types into the console keyboard; the setup draws it.
  status = console.InstallOnScreenKeyboard(st);
  if (EFI_ERROR(status)) Warn("the on-screen keyboard is not installed: " + StatusText(status));
  bs->Stall(kPostMicros);

  VOID *iface = nullptr;
  EFI_GUID postManager = POST_MANAGER_PROTOCOL_GUID;
  // A missing protocol means two things. After a board image was dispatched it is a failure with
  // exit code 2; on an empty board, as when a session gives no image, it is expected and a
  // placeholder screen waits for Esc.
  if (EFI_ERROR(bs->LocateProtocol(&postManager, nullptr, &iface)) || iface == nullptr) {
    if (boardDispatched_) {
      Fail("no front-end driver on the board: the post-manager protocol is not installed: " +
           StatusText(EFI_NOT_FOUND));
      return;
    }
    ShowPlaceholder(st, u"No front-end driver on this board yet.", u"Press Esc to power off.");
    WaitForEscape(st);
    return;
  }
  // A reset inside the flow, such as the power-off after a boot, leaves by exception, so the lines
  // below run only when the flow gave up and returned.
  status = static_cast<PostManagerProtocol *>(iface)->RunBootFlow();
  Log("boot flow returned " + StatusText(status));
  // The firmware's boot manager at a dead end (every option failed and setup cannot start):
  // said once, then a key restarts the board.
  ShowPlaceholder(st, u"No option to boot to.", u"Press any key to restart the board.");
  Warn("the boot flow ended without booting (" + StatusText(status) + "); a key restarts the board");
  // The cold reset makes Run boot again and counts towards maxBoots. If no key can arrive,
  // WaitForKey answers false, Boot returns and the session ends instead of looping.
  if (WaitForKey(st)) st->RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void Simulator::RunHostDrivers(host::Platform &platform, const std::vector<HostDriver> &drivers) {
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  for (size_t i = 0; i < drivers.size(); ++i) {
    // Each driver gets an image handle of its own, as LoadImage would give it.
    EFI_HANDLE image = nullptr;
    EFI_GUID marker = kHostDriverImageGuid;
    // A null handle asks the firmware to create a new one. It has to start as null in each round:
    // installing the same marker GUID twice on one handle is refused, so a handle kept from the
    // last driver would make this call fail.
    EFI_STATUS status = st->BootServices->InstallProtocolInterface(&image, &marker, EFI_NATIVE_INTERFACE, nullptr);
    if (EFI_ERROR(status)) {
      Warn("no image handle for host driver " + std::to_string(i) + ": " + StatusText(status));
      continue;
    }
    status = drivers[i](image, st);
    // A failing driver is a warning, and the ones after it still run. The number in the message is
    // the position in the list, counted from 0.
    if (EFI_ERROR(status)) Warn("host driver " + std::to_string(i) + " failed: " + StatusText(status));
  }
}

void Simulator::DispatchBoardDrivers(host::Platform &platform) {
  // These run even when there is no board image, and before anything of the board is dispatched.
  // Drivers that need the board's own protocols belong in afterBoardDrivers, which runs further
  // down.
  RunHostDrivers(platform, options_.hostDrivers);
#ifdef VEXO_SIM_BOARD
  // The board image: its volume and the board's drivers, the drives and media, the factory
  // boot options, then the front end's own file. The program defaults to the built board;
  // in-process sessions boot one only when given.
  if (boardImage_.empty()) return;
  // The entry points are registered before the images that refer to them by name are dispatched or
  // started. This is repeated in each boot.
  host::RegisterHostEntryPoint(board::kFrontEndEntryName, ModuleEntry);
  host::RegisterOsLoaderEntryPoints();
  EFI_STATUS status = PublishPlatformLanguages(platform.RuntimeServices());
  if (EFI_ERROR(status)) Warn("platform languages not published: " + StatusText(status));
  LoadUpdateKey();
  board::BoardDispatchResult dispatched;
  status = board::DispatchBoardImage(platform, boardImage_, false, &dispatched);
  if (EFI_ERROR(status)) {
    Fail("board image " + options_.boardPath + " not dispatched: " + StatusText(status));
    return;
  }
  boardDispatched_ = true;
  // Armed in the first boot only; doing it in each one would ask for the same reset again after
  // the reboot.
  if (options_.resetRequest && result_.boots == 1) {
    if (host::ResetRequestDriver *request = platform.Find<host::ResetRequestDriver>()) {
      request->Arm(*options_.resetRequest);
    } else {
      Warn("the board has no reset request to arm");
    }
  }
  if (EFI_ERROR(dispatched.boardDriverStatus)) {
    Warn("board setup driver failed: " + StatusText(dispatched.boardDriverStatus));
  }
  if (!options_.enrollDbPath.empty()) Log(board::EnrollDbCertificateFile(platform, options_.enrollDbPath));
  RunHostDrivers(platform, options_.afterBoardDrivers);

  if (options_.disks.empty() && !options_.systemDiskDir.empty()) {
    // The generated system disk is used only when no disk image was given. Without a key pair its
    // loaders can't be signed, so none are written, but the board still boots and the setup stays
    // usable.
    if (!updateKey_) {
      Warn("no update key pair at " + updateKeyPath_ + ": no loaders written to the system disk");
    } else if (EFI_ERROR(status = PrepareSystemDisk(options_.systemDiskDir, *updateKey_))) {
      Warn("system disk loaders not written: " + StatusText(status));
    }
  }
  // Each attachment error arrives through the callback as a Fail, so the flag and not a return
  // value decides whether to go on. The boot options below are built from the partition and the
  // removable media found here.
  const BoardMedia media = AttachBoardMedia(platform, options_, [this](const std::string &line) { Fail(line); });
  if (cannotBoot_) return;
  status = InstallFactoryBootOptions(platform.BootServices(), platform.RuntimeServices(), media.systemPartition,
                                     dispatched.fvHandle);
  if (EFI_ERROR(status)) Warn("factory boot options not written: " + StatusText(status));
  status = RefreshMediaBootOptions(platform.BootServices(), platform.RuntimeServices(), media.removable);
  if (EFI_ERROR(status)) Warn("boot options of the attached media not written: " + StatusText(status));
  if (options_.csm) InstallLegacySide(platform);

  EFI_HANDLE frontEnd = nullptr;
  // The front end comes last, when drives and boot options are in place. A load error skips the
  // start, and both share one message. Boot looks for the post-manager protocol afterwards, so the
  // driver has to have started by then.
  status = board::LoadFrontEnd(platform, dispatched.fvHandle, &frontEnd);
  if (!EFI_ERROR(status)) status = platform.BootServices()->StartImage(frontEnd, nullptr, nullptr);
  if (EFI_ERROR(status)) Fail("the front-end driver failed to start: " + StatusText(status));
#else
  if (!options_.boardPath.empty()) {
    // Board images need the firmware-volume services; until they are linked the board is empty.
    Log("board image " + options_.boardPath + " not dispatched: firmware-volume support is not built in");
  }
  for (const std::string &disk : options_.disks) Log("disk " + disk + " not attached: storage is not built in");
#endif
}

#ifdef VEXO_SIM_BOARD
namespace {

// The device of Path's type that the BBS priorities put first, or npos.
size_t FirstLegacyDevice(const std::vector<BBS_TABLE> &bbs, UINT16 type) {
  size_t best = std::string::npos;
  for (size_t i = 0; i < bbs.size(); ++i) {
    // Priorities from BBS_DO_NOT_BOOT_FROM upwards are markers and not ranks, so such entries are
    // passed over. The strict compare keeps the earlier entry on a tie: priorities 3, 1, 1 for one
    // type give index 1.
    if (bbs[i].DeviceType != type || bbs[i].BootPriority >= BBS_DO_NOT_BOOT_FROM) continue;
    if (best == std::string::npos || bbs[i].BootPriority < bbs[best].BootPriority) best = i;
  }
  return best;
}

// The CSM's boot of a legacy device on the simulated board: the stand-in screen says which.
EFI_STATUS BootLegacyDevice(host::LegacyBoard &board, const BBS_BBS_DEVICE_PATH &path) {
  // The path supplies only a device type; which device of that type boots is decided by the
  // priorities. With none eligible the caller gets EFI_NOT_FOUND and no screen is drawn.
  const size_t index = FirstLegacyDevice(board.Bios().bbs, path.DeviceType);
  if (index == std::string::npos) return EFI_NOT_FOUND;
  host::Platform &platform = *host::Platform::Current();
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  std::u16string device = board.BbsDeviceName(static_cast<UINT16>(index));
  if (device.empty()) device = u"BBS entry " + Utf8ToUtf16(std::to_string(index));
  UINT16 current = 0;
  std::u16string description;
  std::optional<UINT16> option;
  if (host::ReadBootCurrentOption(st, &current, &description)) option = current;
  std::vector<std::u16string> lines;
  if (option) lines.push_back(u"Boot option: " + host::BootOptionName(*option) + u" \"" + description + u"\"");
  lines.push_back(u"Legacy device: " + device);
  lines.push_back(u"");
  lines.push_back(u"The CSM stand-in of the simulated board: nothing more boots.");
  host::ShowStandInScreen(st, u"Booting legacy device " + device, lines);
  // Recorded before the wait and the shutdown, because control does not come back from the reset.
  // If no boot option led here, the device name stands in for the description.
  host::RecordLegacyBoot(platform, option, description.empty() ? device : description, device);
  host::WaitOnStandInScreen(st);
  st->RuntimeServices->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;  // not reached
}

}  // namespace

void Simulator::InstallLegacySide(host::Platform &platform) {
  board::DemoLegacyDevices devices;
  EFI_STATUS status = board::InstallDemoLegacyDevices(platform, &devices);
  if (!EFI_ERROR(status)) status = board::WriteDemoLegacyBootOptions(platform, devices, kFirstLegacyOption);
  if (EFI_ERROR(status)) Warn("legacy devices not installed: " + StatusText(status));
  // The CSM boots a legacy device by showing which one and powering off, as the loader does.
  if (devices.board != nullptr) {
    host::LegacyBoard *board = devices.board;
    // The lambda copies the board pointer and not a reference to devices, which is a local and
    // gone by the time a legacy boot calls it.
    board->Bios().boot = [board](const BBS_BBS_DEVICE_PATH &path) { return BootLegacyDevice(*board, path); };
  }
}

void Simulator::LoadUpdateKey() {
  if (updateKeyLoaded_) return;
  // Set before the read, so a missing key pair is not looked for again in later boots.
  // updateKeyPath_ is kept for the warning that names the place searched.
  updateKeyLoaded_ = true;
  updateKeyPath_ = options_.updateKeyPath.empty() ? board::DefaultUpdateKeyPath() : options_.updateKeyPath;
  updateKey_ = board::ReadUpdateKeyPair(updateKeyPath_);
}
#endif

void Simulator::ShowPlaceholder(EFI_SYSTEM_TABLE *st, const char16_t *reason, const char16_t *hint) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = st->ConOut;
  if (out == nullptr) return;
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_WHITE, EFI_BLUE));
  out->ClearScreen(out);
  out->EnableCursor(out, FALSE);
  // Centred on the console's mode, one blank row between the lines.
  UINTN columns = 80, rows = 25;
  // A negative mode means that none is set, and cast to UINTN it would become a huge number. In
  // that case 80 by 25 stays in use.
  if (out->Mode != nullptr && out->Mode->Mode >= 0) out->QueryMode(out, (UINTN)out->Mode->Mode, &columns, &rows);
  const char16_t *lines[] = {u"vexo-sim: simulated board", reason, hint};
  // Three lines with two blank rows between them take 5 rows: on 25 rows they go to rows 10, 12
  // and 14. Consoles of 5 rows or fewer start at row 0, which also keeps the unsigned subtraction
  // from wrapping.
  UINTN row = rows > 5 ? (rows - 5) / 2 : 0;
  for (const char16_t *line : lines) {
    const UINTN length = std::char_traits<char16_t>::length(line);
    // On 80 columns the 25-character title starts at column 27. A line as wide as the console or
    // wider starts at column 0 for the same wrapping reason.
    out->SetCursorPosition(out, length < columns ? (columns - length) / 2 : 0, row);
    out->OutputString(out, const_cast<CHAR16 *>(line));
    row += 2;
  }
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK));
}

bool Simulator::WaitForKey(EFI_SYSTEM_TABLE *st) {
  if (st->ConIn == nullptr) return false;
  UINTN index = 0;
  EFI_EVENT wait = st->ConIn->WaitForKey;
  if (EFI_ERROR(st->BootServices->WaitForEvent(1, &wait, &index))) return false;
  EFI_INPUT_KEY key{};
  // The key's value doesn't matter, but it has to be read so that it isn't left waiting for the
  // next reader.
  st->ConIn->ReadKeyStroke(st->ConIn, &key);
  return true;
}

void Simulator::WaitForEscape(EFI_SYSTEM_TABLE *st) {
  if (st->ConIn == nullptr) return;
  for (;;) {
    UINTN index = 0;
    EFI_EVENT wait = st->ConIn->WaitForKey;
    // In virtual time a wait that nothing can end returns an error: the session is over.
    if (EFI_ERROR(st->BootServices->WaitForEvent(1, &wait, &index))) return;
    EFI_INPUT_KEY key{};
    // Other keys are consumed and the wait starts again. A wake-up without a key to read is
    // ignored in the same way.
    if (!EFI_ERROR(st->ConIn->ReadKeyStroke(st->ConIn, &key)) && key.ScanCode == SCAN_ESC) return;
  }
}

EFI_STATUS Simulator::StartFramePump(EFI_BOOT_SERVICES *bs) {
  EFI_EVENT frame = nullptr;
  EFI_STATUS status = bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnFrame, this, &frame);
  if (EFI_ERROR(status)) return status;
  // SetTimer counts in units of 100 ns, so microseconds are multiplied by 10: 16,000 µs becomes
  // 160,000 units, about 62 frames a second. The event is made anew in each boot, as it belongs to
  // that boot's services.
  return bs->SetTimer(frame, TimerPeriodic, kFrameIntervalMicros * 10);
}

VOID EFIAPI Simulator::OnFrame(EFI_EVENT, VOID *Context) {
  auto *self = static_cast<Simulator *>(Context);
  // The window outlives the platforms, so a tick without a console has nothing to draw. When Pump
  // answers false the board is powered off, and the exception passes from this callback out to
  // Run.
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
  // The pixels are copied because the board goes on drawing into the same buffer. Widening one
  // factor first makes the product a size_t: 800 by 600 gives 480,000 pixels.
  shot.pixels.assign(fb.Data(), fb.Data() + static_cast<size_t>(fb.Width()) * fb.Height());
  if (!options_.screenshotDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshotDir, ec);
    const std::string path = (std::filesystem::path(options_.screenshotDir) / (name + ".png")).string();
    std::string error;
    if (host::WritePng(fb, path, &error)) {
      shot.path = path;
    } else {
      // A PNG that can't be written fails the session with exit code 1, but the pixels still go
      // into the result, with an empty path.
      result_.failures.push_back("screenshot " + name + ": " + error);
    }
  }
  result_.screenshots.push_back(std::move(shot));
}

void Simulator::CheckText(const std::string &text, int line) {
  // The text has to lie within one screen row, at any column; a phrase that wraps onto the next
  // row is not found. The compare is case-sensitive.
  for (const std::string &row : console_->Text().ScreenLines()) {
    if (row.find(text) != std::string::npos) return;
  }
#ifdef VEXO_SIM_BOARD
  // While the graphical setup runs, its drawn lines are the screen's text too.
  if (toolkit::IsGraphicalSessionRunning()) {
    std::vector<toolkit::ScreenTextLine> lines;
    toolkit::ScreenTexts(&lines);
    std::vector<std::string> drawnText;
    // All drawn lines are converted before the search, so that the result holds the whole screen
    // and not just the lines up to the match.
    for (const toolkit::ScreenTextLine &drawn : lines) drawnText.push_back(Utf16ToUtf8(std::u16string_view(drawn.Text, drawn.Length)));
    for (const std::string &drawn : drawnText) {
      if (drawn.find(text) == std::string::npos) continue;
      // The move empties the list this loop is walking, so the return has to follow directly.
      result_.graphicalText = std::move(drawnText);
      return;
    }
  }
#endif
  result_.failures.push_back("line " + std::to_string(line) + ": expected text \"" + text + "\" is not on the screen");
}

// Works on its own copy of the options. Headless is forced, while a time mode set by the caller is
// respected. Warnings are silenced before Run, as its first ones can come while the session
// starts.
SessionResult RunScriptedSession(SimOptions options, const std::string &script) {
  options.headless = true;
  if (!options.time) options.time = host::TimeMode::Virtual;
  Simulator sim(std::move(options));
  sim.QuietWarnings();
  return sim.Run(&script);
}

}  // namespace vexo::sim
