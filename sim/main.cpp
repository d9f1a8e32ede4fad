// vexo-sim: boots the simulated board in a window or headless (see SimOptions.h).
#include <cstdio>

#include "Simulator.h"
#ifdef VEXO_SIM_BOARD
#include "board/driver/BoardImageDispatch.h"
#endif

int main(int argc, char **argv) {
  vexo::sim::SimOptions options;
  std::string error;
  // The parser also returns false for a help request, with error set to "help"; that case prints
  // the usage to stdout and exits with 0.
  if (!vexo::sim::ParseSimArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    if (error == "help") {
      std::fputs(vexo::sim::SimUsage().c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "vexo-sim: %s\nTry vexo-sim --help.\n", error.c_str());
    return vexo::sim::kExitBadInput;
  }
#ifdef VEXO_SIM_BOARD
  // Fills in only an empty path, so one given by the user wins.
  if (options.boardPath.empty()) options.boardPath = vexo::board::DefaultBoardImagePath();
#endif
  vexo::sim::SessionResult result = vexo::sim::Simulator(options).Run();
  // Failures go to stderr, which leaves stdout to the screenshot paths and the booted text.
  for (const std::string &failure : result.failures) std::fprintf(stderr, "vexo-sim: %s\n", failure.c_str());
  for (const auto &shot : result.screenshots) {
    if (!shot.path.empty()) std::printf("screenshot %s\n", shot.path.c_str());
  }
  if (!result.booted.empty()) std::printf("%s\n", result.booted.c_str());
  return result.exitCode;
}
