// Engine start-up for the demo board and for generated form sets of 1,000 and 10,000
// questions, each beside a plain walk of the same IFR bytes. After the runs it prints each
// start-up over its walk, and the 10,000-question start-up over the 1,000-question one
// (linear growth gives about 10, quadratic about 100), and the start-up time the 9,000 added
// questions take over their walk's, from medians of the repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/MedianRatio.h"
#include "StartupWorlds.h"

namespace {

using namespace vexo;
using vexo::bench::StartupWorld;

StartupWorld &World(const std::string &name) {
  static std::map<std::string, std::unique_ptr<StartupWorld>> worlds;
  std::unique_ptr<StartupWorld> &world = worlds[name];
  if (!world) {
    world = name == "demo-board" ? vexo::bench::MakeDemoBoardWorld()
                                 : vexo::bench::MakeGeneratedWorld((UINT32)std::stoul(name));
  }
  return *world;
}

// Only Start() is timed; every iteration brings the front end up on a fresh platform.
void EngineStartup(benchmark::State &state, const std::string &name) {
  StartupWorld &world = World(name);
  for (auto _ : state) {
    if (!world.Prepare()) {
      world.Finish();
      state.SkipWithError("the world could not be made");
      return;
    }
    const auto begin = std::chrono::steady_clock::now();
    const EFI_STATUS status = world.Start();
    const auto end = std::chrono::steady_clock::now();
    world.Finish();
    if (EFI_ERROR(status)) {
      state.SkipWithError(("start-up failed with status " + std::to_string(status)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
}

void IfrWalk(benchmark::State &state, const std::string &name) {
  const auto &packages = World(name).FormPackages();
  UINTN opcodes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(opcodes = vexo::bench::WalkIfr(packages));
  size_t bytes = 0;
  for (const auto &package : packages) bytes += package.size();
  state.counters["opcodes"] = (double)opcodes;
  state.counters["bytes"] = (double)bytes;
}

const char *const kWorlds[] = {"demo-board", "1000", "10000"};

}  // namespace

int main(int argc, char **argv) {
  for (const char *name : kWorlds) {
    benchmark::RegisterBenchmark((std::string("EngineStartup/") + name).c_str(), EngineStartup, std::string(name))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2)
        ->Repetitions(vexo::bench::kRepetitions);
    benchmark::RegisterBenchmark((std::string("IfrWalk/") + name).c_str(), IfrWalk, std::string(name))
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(vexo::bench::kRepetitions);
  }
  benchmark::Initialize(&argc, argv);
  vexo::bench::MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char *name : kWorlds) {
    const std::string label = std::string("engine start-up time ratio (") + name + " / plain IFR walk, medians)";
    reporter.PrintRatio(label.c_str(), std::string("EngineStartup/") + name, std::string("IfrWalk/") + name);
  }
  reporter.PrintRatio("engine start-up growth (10000 questions / 1000 questions, medians)", "EngineStartup/10000",
                      "EngineStartup/1000");
  // What the 9,000 questions between the two sets cost over what their walk costs: the fixed
  // cost of a start-up (the board's own variables, the protocols) left out.
  const double startups = reporter.Median("EngineStartup/10000") - reporter.Median("EngineStartup/1000");
  const double walks = reporter.Median("IfrWalk/10000") - reporter.Median("IfrWalk/1000");
  if (startups > 0 && walks > 0) {
    std::printf("engine start-up time ratio per added question (10000 less 1000 / the same of the walk, medians): %.2f\n",
                startups / walks);
  }
  benchmark::Shutdown();
  return 0;
}
