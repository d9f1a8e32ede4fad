// vexo-sim's command line and the settings of one simulated session.
#pragma once

#include <uefi/Uefi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/devices/DemoDrives.h"
#include "Platform.h"
#include "console/GraphicsOutput.h"
#include "drivesec/DriveSecurity.h"
#include "net/BoardNetwork.h"

namespace vexo::sim {

// A driver the session dispatches before the consoles arrive, as the board's own images are.
using HostDriver = std::function<EFI_STATUS(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE *systemTable)>;

struct SimOptions {
  std::string boardPath;                      // empty: the demo board, when it was built
  std::string nvramPath = "state/nvram.bin";  // the variable store, kept across reboots
  bool headless = false;
  std::string scriptPath;
  std::string screenshotDir = "state/screenshots";
  std::vector<std::string> usbDirs;           // empty: state/usb
  std::vector<std::string> disks;
  std::string systemDiskDir = "state/disk0";  // the system disk when no --disk is given
  std::string updateKeyPath;                  // the board's db signing certificate; empty: the built one
  std::string enrollDbPath;                   // a certificate file (PEM or DER) to add to "db"
  // The board's password-protected drives; unset: the demo board's (board::DemoBoardDrives()).
  std::optional<std::vector<host::SecureDriveOptions>> secureDrives;
  std::optional<host::TimeMode> time;         // unset: virtual when headless, real with a window
  // A serial console on the terminal: the text screen mirrored in VT100 and keys typed there.
  bool serialConsole = false;
  bool csm = false;                           // the CSM stand-in with the demo board's legacy devices
  // The board's network: NIC 0 in a namespace of our own or on loopback, with its peers; or none.
  host::BoardNetworkMode net = host::BoardNetworkMode::None;
  std::string updateServerDir;                // served by the update hosts over HTTP/1.1
  std::string capsulePath;                    // the first boot is a flash update with this capsule
  int maxBoots = 16;                          // a reset loop beyond this ends the session
  // Armed on the first boot: the board's reset request asks for this reset at console-ready.
  std::optional<EFI_RESET_TYPE> resetRequest;

  std::vector<HostDriver> hostDrivers;        // in-process sessions: drivers dispatched first
  // In-process sessions: drivers dispatched after the board's own, before the front end (a
  // board variable the board's drivers write, changed by a test).
  std::vector<HostDriver> afterBoardDrivers;
  // The display's mode at power-on (default 1024 x 768); a size the display lacks is added.
  std::optional<host::DisplayMode> displayMode;
  bool displayOnly = false;  // the display offers no mode but displayMode
};

// Parses argv[1..] with getopt_long; false with a message in *error (or "help" for --help).
bool ParseSimArgs(const std::vector<std::string> &args, SimOptions &options, std::string &error);
// What each flag does, the script syntax, the hot keys, the demo passwords and where state lives.
const std::string &SimUsage();
// "--board", "--nvram", ...: every flag of the table.
std::vector<std::string> SimFlagNames();

}  // namespace vexo::sim
