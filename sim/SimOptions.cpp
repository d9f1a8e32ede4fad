/*
 * Maps command-line words to session settings through one table of flags. The table is turned into
 * getopt_long's option array in the same order, so the index getopt reports selects the row, and
 * that row's function checks the value and stores it. The usage text and the list of flag names
 * walk the same table, so a new row shows up in all three. Parsing stops at the first bad word and
 * leaves a message for the caller; settings applied before that point stay changed.
 */
#include "SimOptions.h"

#include <getopt.h>

#include <cstdio>

#include <string_view>

namespace vexo::sim {
namespace {

// One row per flag: the command line, --help and the README are written from this table.
struct SimFlag {
  // Without the leading dashes, as getopt_long expects; the usage text and the name list add them.
  const char *name;
  // Also decides whether getopt demands an argument, so a row with a placeholder can't be used as
  // a bare switch.
  const char *value;  // the value's placeholder, or nullptr for a switch
  // Further lines inside the text bring their own 26 spaces to stay in the help column.
  const char *help;
  // False when the value is not one the flag takes.
  bool (*apply)(SimOptions &options, const char *value);
};

// An unknown word returns false with the setting untouched, and the caller words the error.
bool ParseNetMode(SimOptions &o, const char *v) {
  const std::string_view mode = v;
  if (mode == "ns") o.net = host::BoardNetworkMode::Namespace;
  else if (mode == "loopback") o.net = host::BoardNetworkMode::Loopback;
  else if (mode == "none") o.net = host::BoardNetworkMode::None;
  else return false;
  return true;
}

bool ParseResetRequest(SimOptions &o, const char *v) {
  const std::string_view type = v;
  if (type == "cold") o.resetRequest = EfiResetCold;
  else if (type == "warm") o.resetRequest = EfiResetWarm;
  else return false;
  return true;
}

// "WIDTHxHEIGHT", each from 320 to 7680.
bool ParseDisplayMode(SimOptions &o, const char *v) {
  unsigned width = 0, height = 0;
  char tail = 0;
  // The trailing %c catches leftovers: "1920x1080" converts two items and passes, "1920x1080p"
  // converts three and "1920" only one, and both are refused.
  if (std::sscanf(v, "%ux%u%c", &width, &height, &tail) != 2) return false;
  // Width runs from 320 to 7680 and height from 200 to 4320, so 320x200 is accepted and 320x199 is
  // not.
  if (width < 320 || height < 200 || width > 7680 || height > 4320) return false;
  o.displayMode = host::DisplayMode{width, height};
  return true;
}

// A later --display replaces the size but leaves the single-mode setting on.
bool ParseDisplayOnly(SimOptions &o, const char *v) {
  if (!ParseDisplayMode(o, v)) return false;
  o.displayOnly = true;
  return true;
}

// Repeating a flag overwrites its earlier value, except for usb and disk, which append. real-time
// and virtual-time write the same field, so the last one given wins. The help row has no function
// to call and has to stay last, because its index is taken from the table's size.
constexpr SimFlag kSimFlags[] = {
    {"board", "FILE", "the board image to boot (default: the demo board the build made)",
     [](SimOptions &o, const char *v) { o.boardPath = v; return true; }},
    {"nvram", "FILE", "the variable store, kept across reboots (default state/nvram.bin)",
     [](SimOptions &o, const char *v) { o.nvramPath = v; return true; }},
    {"headless", nullptr, "no window: a key script and screenshots; without a script this terminal\n"
     "                          is the board's serial console",
     [](SimOptions &o, const char *) { o.headless = true; return true; }},
    {"script", "FILE", "play a key script (syntax below); headless, the session ends once the board\n"
     "                          has booted after it, or a minute after it",
     [](SimOptions &o, const char *v) { o.scriptPath = v; return true; }},
    {"screenshot-dir", "DIR", "where screenshot lines write NAME.png (default state/screenshots)",
     [](SimOptions &o, const char *v) { o.screenshotDir = v; return true; }},
    {"usb", "DIR", "a host folder as a USB stick (repeatable; default state/usb); with EFI/BOOT/BOOTX64.EFI\n"
     "                          on it the boot menu lists it",
     [](SimOptions &o, const char *v) { o.usbDirs.emplace_back(v); return true; }},
    {"disk", "IMG", "a GPT disk image on the next SATA port (repeatable)",
     [](SimOptions &o, const char *v) { o.disks.emplace_back(v); return true; }},
    {"system-disk", "DIR", "the system disk's host folder when no --disk is given (default state/disk0)",
     [](SimOptions &o, const char *v) { o.systemDiskDir = v; return true; }},
    {"update-key", "FILE.crt", "the board's db signing certificate (default: the one the build made)",
     [](SimOptions &o, const char *v) { o.updateKeyPath = v; return true; }},
    {"enroll-db", "CERT", "a certificate file (PEM or DER) added to Secure Boot's \"db\" at boot",
     [](SimOptions &o, const char *v) { o.enrollDbPath = v; return true; }},
    {"real-time", nullptr, "the clock runs in real time (the default with a window or a serial console)",
     [](SimOptions &o, const char *) { o.time = host::TimeMode::Real; return true; }},
    {"virtual-time", nullptr, "time moves only while the board waits (the default headless)",
     [](SimOptions &o, const char *) { o.time = host::TimeMode::Virtual; return true; }},
    {"serial", nullptr, "a serial console on this terminal: the text screen in VT100, keys typed here\n"
     "                          (raw mode; Ctrl+] powers the board off)",
     [](SimOptions &o, const char *) { o.serialConsole = true; return true; }},
    {"csm", nullptr, "the CSM with the demo board's legacy devices",
     [](SimOptions &o, const char *) { o.csm = true; return true; }},
    {"net", "MODE", "the board's network: ns (NIC 0 in a network namespace of our own, with DHCP, DNS\n"
     "                          and HTTP servers in it), loopback (servers on 127.0.0.1), none (no NIC; the default)",
     ParseNetMode},
    {"update-server", "DIR", "the folder the board's update servers serve over HTTP/1.1 (with --net ns or loopback)",
     [](SimOptions &o, const char *v) { o.updateServerDir = v; return true; }},
    {"display", "WxH", "the display's mode at power-on, e.g. 1920x1080 (default 1024x768)", ParseDisplayMode},
    {"display-only", "WxH", "a display with that one mode (setup then draws its screens scaled to it)",
     ParseDisplayOnly},
    {"reset-request", "TYPE", "arm the board's reset request (cold or warm) on the first boot: the board\n"
     "                          resets at console-ready and boots again with the variables kept",
     ParseResetRequest},
    {"capsule", "FILE", "the first boot is a flash-update boot with FILE (an update image, or a capsule of\n"
     "                          one) handed over as a capsule",
     [](SimOptions &o, const char *v) { o.capsulePath = v; return true; }},
    {"help", nullptr, "this text", nullptr},
};

constexpr int kHelpIndex = static_cast<int>(std::size(kSimFlags)) - 1;

// Unlike the flag list this part is written by hand, so a change to the script syntax or the exit
// codes has to be repeated here.
constexpr const char *kUsageTail =
    "\n"
    "Key scripts (--script): one event a line, each after an optional delay since the last one.\n"
    "  +500ms key F2        a key: F1-F12, Esc, Enter, Up, Down, Left, Right, Home, End, PgUp,\n"
    "                       PgDn, Ins, Del, Tab, Backspace, a character; Ctrl+, Alt+, Shift+\n"
    "  +1s type \"DATA\"      one key per character, 100 ms apart\n"
    "  mouse X Y [click|press|release|right-click]    wheel N\n"
    "  screenshot NAME      expect-text \"...\"      wait      quit\n"
    "  (+250us, +2s: other units; '#' starts a comment)\n"
    "\n"
    "Hot keys at the boot screen: DEL or F2 setup, F8 the boot menu.\n"
    "The demo board: its data disk is locked with DATA (master MASTER); no setup password.\n"
    "State lives under state/ in the working directory: nvram.bin (the variables), nvram.bin.cmos\n"
    "(CMOS and the RTC), nvram.bin.lock (held while a vexo-sim runs on it), disk0/ (the system disk),\n"
    "usb/, screenshots/, net/ (the network peers' logs). Virtual time starts at 2026-01-01 00:00 UTC; real time at the host's clock.\n"
    "Exit status: 0 done, 1 an expect-text failed, 2 bad input or a board that cannot boot, 3 reset loop.\n";

}  // namespace

// Built on the first call and kept in a static, so the returned reference stays valid for later
// callers.
const std::string &SimUsage() {
  static const std::string usage = [] {
    std::string text = "usage: vexo-sim [options]\n\n";
    for (const SimFlag &flag : kSimFlags) {
      std::string left = std::string("  --") + flag.name;
      if (flag.value != nullptr) left += std::string(" ") + flag.value;
      // Help text starts in column 26: "  --headless" has 12 characters and gets 14 spaces, while
      // a left part of 26 or more puts its help on the next line.
      if (left.size() < 26) left.resize(26, ' ');
      else left += "\n" + std::string(26, ' ');
      text += left + flag.help + "\n";
    }
    return text + kUsageTail;
  }();
  return usage;
}

std::vector<std::string> SimFlagNames() {
  std::vector<std::string> names;
  for (const SimFlag &flag : kSimFlags) names.push_back(std::string("--") + flag.name);
  return names;
}

// A request for help also returns false, with the bare word "help" as the error, so callers have
// to test for that before printing it as a failure.
bool ParseSimArgs(const std::vector<std::string> &args, SimOptions &options, std::string &error) {
  std::vector<option> longOptions;
  for (const SimFlag &flag : kSimFlags) {
    // With a null flag pointer and a value of 0, getopt_long returns 0 for each long option it
    // recognises, and only the index tells them apart.
    longOptions.push_back({flag.name, flag.value != nullptr ? required_argument : no_argument, nullptr, 0});
  }
  // getopt_long finds the end of the array by this all-zero row.
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // getopt skips the first word as the program name, so one has to be there. The strings must not
  // be added to or moved once argv points into them.
  std::vector<std::string> storage = {"vexo-sim"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  optind = 0;  // glibc: start a fresh scan
  opterr = 0;  // our own messages
  for (;;) {
    int index = -1;
    // '+' stops the scan at the first word that is no option, and ':' makes a missing value come
    // back as ':' instead of '?'. Only -h exists as a short option.
    const int c = getopt_long(static_cast<int>(storage.size()), argv.data(), "+:h", longOptions.data(), &index);
    if (c == -1) break;
    // getopt has already moved past the word it read, so the one before optind is the one to quote
    // in a message.
    const std::string word = optind >= 1 && optind - 1 < (int)storage.size() ? storage[optind - 1] : "";
    if (c == 'h' || (c == 0 && index == kHelpIndex)) {
      error = "help";
      return false;
    }
    if (c == ':') {
      error = word + " needs a value";
      return false;
    }
    if (c == '?') {
      // optopt holds the letter of an unknown short option; it is 0 for an unknown long one, and
      // then the whole word is shown.
      error = "unknown option " + (optopt != 0 ? std::string("-") + static_cast<char>(optopt) : word);
      return false;
    }
    const SimFlag &flag = kSimFlags[index];
    // getopt accepts "--board=" with nothing after it; that is refused here, since an empty path
    // would read as unset.
    if (flag.value != nullptr && (optarg == nullptr || *optarg == '\0')) {
      error = std::string("--") + flag.name + " needs a value";
      return false;
    }
    // Switches get a null optarg, ignore it and return true, so the message below is built only
    // for flags that have a value.
    if (!flag.apply(options, optarg)) {
      error = std::string("--") + flag.name + " does not take " + optarg;
      return false;
    }
  }
  // For "--csm extra --headless" the scan ends at "extra", which is reported here, and --headless
  // is not applied.
  if (optind < static_cast<int>(storage.size())) {
    error = "unexpected argument " + storage[optind];
    return false;
  }
  return true;
}

}  // namespace vexo::sim
