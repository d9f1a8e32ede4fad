// What the screen costs under the arrow keys on a page of the demo board's setup: a focus move
// between two rows (only the dirty rectangles rendered, composited and blitted) over a memory
// copy of as many pixels as it blitted, with what is left of it beyond three such copies (its
// fixed cost), and a page switch (build, bind, layout, draw, blit) over one full-frame memory
// copy, at 1024 x 768 and at 1920 x 1080 scaled. The pixels blitted per frame are reported as
// counters and printed with the ratios of the medians after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EnginePageRows.h"
#include "ScreenWorld.h"
#include "bench/MedianRatio.h"
#include "console/PngWriter.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"

namespace {

using namespace vexo;
using vexo::bench::EnginePageRows;
using vexo::bench::ScreenWorld;

struct Mode {
  const char *name;
  UINT32 index;  // the host console's display mode
  INT32 width, height;
};
constexpr Mode kModes[] = {{"1024x768", 1, 1024, 768}, {"1920x1080", 3, 1920, 1080}};

// One world at a time (one platform and one set of driver globals): made for the mode asked.
struct Session {
  std::unique_ptr<ScreenWorld> world;
  std::vector<UINTN> pages;
  EnginePageRows page;
  UINTN shown = 0;  // index into pages
  UINT32 mode = 0;
};
Session gSession;

// Pixels per frame each benchmark blitted (median over its iterations is the same count).
std::map<std::string, UINT64> gPixelsPerFrame;

bool ShowPage(UINTN which) {
  vexo::bench::FreeEnginePageRows(&gSession.page);
  gSession.shown = which;
  return !EFI_ERROR(vexo::bench::BuildEnginePageRows(gSession.world->Content(), gSession.pages[which], &gSession.page));
}

ScreenWorld *WorldFor(const Mode &mode, benchmark::State &state) {
  if (!gSession.world || gSession.mode != mode.index) {
    vexo::bench::FreeEnginePageRows(&gSession.page);
    gSession.world.reset();
    gSession.world = std::make_unique<ScreenWorld>(mode.index);
    gSession.mode = mode.index;
    gSession.pages = gSession.world->Ready() ? vexo::bench::EnginePagesWithControls(8) : std::vector<UINTN>{};
    if (gSession.pages.size() < 2 || !ShowPage(0)) {
      state.SkipWithError("the demo board's screen or its pages could not be made");
      return nullptr;
    }
    toolkit::FocusFirstInListeners(gSession.world->Manager());
    gSession.world->Settle();
    // VEXO_BENCH_SHOTS names a folder for a look at the page each mode starts with.
    if (const char *folder = std::getenv("VEXO_BENCH_SHOTS")) {
      host::WritePng(gSession.world->Console().Display().Screen(), std::string(folder) + "/page-" + mode.name + ".png");
    }
  }
  return gSession.world.get();
}

// The focus between the first two rows and back, as the page's arrow-key handling moves it
// (the focus manager hands keys to the focused view; the page that turns them into moves comes
// with ShowPage), and the passes that render, composite and blit it.
void FocusMove(benchmark::State &state, const Mode &mode) {
  ScreenWorld *world = WorldFor(mode, state);
  if (world == nullptr) return;
  toolkit::CFocusManager *focus = toolkit::GetFocusManager();
  if (focus == nullptr) {
    state.SkipWithError("no focus manager");
    return;
  }
  world->TakeBlittedPixels();
  world->TakeBlts();
  toolkit::CView *rows[2] = {gSession.page.Rows[0]->GetView(), gSession.page.Rows[1]->GetView()};
  UINT64 frames = 0;
  for (auto _ : state) {
    toolkit::CView *next = rows[focus->GetFocusedView() == rows[0] ? 1 : 0];
    focus->FocusView(next);
    world->Settle();
    if (focus->GetFocusedView() != next) {
      state.SkipWithError("the focus did not move");
      return;
    }
    ++frames;
  }
  const UINT64 pixels = frames ? world->TakeBlittedPixels() / frames : 0;
  const UINT64 blts = frames ? world->TakeBlts() / frames : 0;
  gPixelsPerFrame[std::string("FocusMove/") + mode.name] = pixels;
  state.counters["pixels_per_frame"] = (double)pixels;
  state.counters["blts_per_frame"] = (double)blts;
}

// The other page of the two largest each iteration: the old one freed, the new one built and
// shown.
void PageSwitch(benchmark::State &state, const Mode &mode) {
  ScreenWorld *world = WorldFor(mode, state);
  if (world == nullptr) return;
  world->TakeBlittedPixels();
  UINT64 frames = 0;
  for (auto _ : state) {
    if (!ShowPage(1 - gSession.shown)) {
      state.SkipWithError("the page could not be built");
      return;
    }
    world->Settle();
    ++frames;
  }
  const UINT64 pixels = frames ? world->TakeBlittedPixels() / frames : 0;
  // The page the switches left, drawn with surfaces the earlier pages' rows gave up.
  if (const char *folder = std::getenv("VEXO_BENCH_SHOTS")) {
    host::WritePng(world->Console().Display().Screen(), std::string(folder) + "/switched-" + mode.name + ".png");
  }
  gPixelsPerFrame[std::string("PageSwitch/") + mode.name] = pixels;
  state.counters["pixels_per_frame"] = (double)pixels;
  state.counters["rows"] = (double)gSession.page.Rows.size();
  toolkit::FocusFirstInListeners(world->Manager());
  world->Settle();
}

// Build, bind and layout alone: the page switch without its passes (nothing drawn or blitted).
void PageLayout(benchmark::State &state, const Mode &mode) {
  ScreenWorld *world = WorldFor(mode, state);
  if (world == nullptr) return;
  for (auto _ : state) {
    if (!ShowPage(1 - gSession.shown)) {
      state.SkipWithError("the page could not be built");
      return;
    }
  }
  world->Settle();
  toolkit::FocusFirstInListeners(world->Manager());
  world->Settle();
}

void CopyPixels(benchmark::State &state, UINT64 pixels) {
  std::vector<UINT32> from(pixels ? pixels : 1, 0xFF13224A), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(UINT32));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = (double)pixels;
}

// A copy of as many pixels as the focus move blitted per frame (known once it ran).
void CopyFocusPixels(benchmark::State &state, const Mode &mode) {
  const auto it = gPixelsPerFrame.find(std::string("FocusMove/") + mode.name);
  if (it == gPixelsPerFrame.end() || it->second == 0) {
    state.SkipWithError("the focus move did not run");
    return;
  }
  CopyPixels(state, it->second);
}

void FullFrameCopy(benchmark::State &state, const Mode &mode) { CopyPixels(state, (UINT64)mode.width * mode.height); }

template <class F>
void Register(const std::string &name, F function, const Mode &mode) {
  benchmark::RegisterBenchmark(name.c_str(), function, mode)
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(vexo::bench::kRepetitions);
}

}  // namespace

int main(int argc, char **argv) {
  for (const Mode &mode : kModes) {
    const std::string m = mode.name;
    Register("FocusMove/" + m, FocusMove, mode);
    Register("CopyFocusPixels/" + m, CopyFocusPixels, mode);
    Register("PageSwitch/" + m, PageSwitch, mode);
    Register("PageLayout/" + m, PageLayout, mode);
    Register("FullFrameCopy/" + m, FullFrameCopy, mode);
  }
  benchmark::Initialize(&argc, argv);
  vexo::bench::MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vexo::bench::FreeEnginePageRows(&gSession.page);
  gSession.world.reset();
  for (const Mode &mode : kModes) {
    const std::string m = mode.name;
    for (const char *what : {"FocusMove/", "PageSwitch/"}) {
      const auto it = gPixelsPerFrame.find(what + m);
      if (it != gPixelsPerFrame.end()) std::printf("%s%s pixels blitted per frame: %llu\n", what, m.c_str(), (unsigned long long)it->second);
    }
    // A focus move is read as 3x the copy of its pixels plus a fixed cost: what is left of it
    // beyond the 3x.
    const double move = reporter.Median("FocusMove/" + m), copy = reporter.Median("CopyFocusPixels/" + m);
    if (move > 0 && copy > 0) {
      std::printf("focus move at %s less 3x a copy of its blitted pixels (its fixed cost, medians): %.1f us\n", m.c_str(),
                  (move - 3 * copy) * 1e6);
    }
    reporter.PrintRatio(("focus move time ratio at " + m + " (over a copy of its blitted pixels, medians)").c_str(),
                        "FocusMove/" + m, "CopyFocusPixels/" + m);
    reporter.PrintRatio(("page switch time ratio at " + m + " (over one full-frame copy, medians)").c_str(),
                        "PageSwitch/" + m, "FullFrameCopy/" + m);
    const double frame = reporter.Median("FullFrameCopy/" + m);
    const double drawing = reporter.Median("PageSwitch/" + m) - reporter.Median("PageLayout/" + m);
    if (frame > 0 && reporter.Median("PageLayout/" + m) > 0) {
      std::printf("page switch draw and blit time ratio at %s (page switch less its build, bind and layout, over one "
                  "full-frame copy, medians): %.2f\n", m.c_str(), drawing / frame);
    }
  }
  benchmark::Shutdown();
  return 0;
}
