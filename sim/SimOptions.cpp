#include "SimOptions.h"

namespace vexo::sim {

const char *SimUsage() {
  return "usage: vexo-sim [--board board.fd] [--nvram FILE] [--headless] [--script FILE]\n"
         "                [--screenshot-dir DIR] [--usb DIR]... [--disk IMG]... [--system-disk DIR]\n"
         "                [--update-key FILE.crt] [--enroll-db CERT] [--real-time|--virtual-time] [--serial]\n"
         "                [--csm]\n";
}

bool ParseSimArgs(const std::vector<std::string> &args, SimOptions &options, std::string &error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &a = args[i];
    auto value = [&](std::string &out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--board") {
      if (!value(options.boardPath)) return false;
    } else if (a == "--nvram") {
      if (!value(options.nvramPath)) return false;
    } else if (a == "--script") {
      if (!value(options.scriptPath)) return false;
    } else if (a == "--screenshot-dir") {
      if (!value(options.screenshotDir)) return false;
    } else if (a == "--usb") {
      if (!value(v)) return false;
      options.usbDirs.push_back(v);
    } else if (a == "--disk") {
      if (!value(v)) return false;
      options.disks.push_back(v);
    } else if (a == "--system-disk") {
      if (!value(options.systemDiskDir)) return false;
    } else if (a == "--update-key") {
      if (!value(options.updateKeyPath)) return false;
    } else if (a == "--enroll-db") {
      if (!value(options.enrollDbPath)) return false;
    } else if (a == "--headless") {
      options.headless = true;
    } else if (a == "--real-time") {
      options.time = host::TimeMode::Real;
    } else if (a == "--virtual-time") {
      options.time = host::TimeMode::Virtual;
    } else if (a == "--serial") {
      options.serialMirror = true;
    } else if (a == "--csm") {
      options.csm = true;
    } else if (a == "--help" || a == "-h") {
      error = "help";
      return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

}  // namespace vexo::sim
