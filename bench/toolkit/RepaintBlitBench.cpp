// The screen output of a composite: the dirty rectangles sent to Graphics Output (the host
// adapter's Blt into its frame buffer) beside a plain memory copy of the same pixels, for 1,
// 10 and 40 rectangles; after the runs each count's ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/MedianRatio.h"
#include "console/GraphicsOutput.h"
#include "gfx/Bitmap.h"
#include "toolkit/repaint/GopScreen.h"

using namespace vexo;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// n rectangles of 100 x 50 pixels spread over the screen (n = 1 is the whole screen).
std::vector<gfx::Rect> DirtyRects(int n) {
  if (n == 1) return {gfx::Rect::FromXYWH(0, 0, kWidth, kHeight)};
  std::vector<gfx::Rect> rects;
  for (int i = 0; i < n; ++i) rects.push_back(gfx::Rect::FromXYWH((float)(i % 8) * 120, (float)(i / 8) * 60, 100, 50));
  return rects;
}

void BlitDirtyRects(benchmark::State &state, int count) {
  host::GraphicsOutputDevice device;
  toolkit::CGopScreen screen;
  toolkit::InitGopScreen(&screen, device.Protocol());
  gfx::Bitmap bitmap;
  bitmap.Allocate(kWidth, kHeight);
  bitmap.Erase(0xFF3366CC);
  const std::vector<gfx::Rect> rects = DirtyRects(count);
  for (auto _ : state) {
    toolkit::BlitDirtyRects(&screen, rects.size(), rects.data(), bitmap.Pixels());
    benchmark::ClobberMemory();
  }
}

void CopyTheSamePixels(benchmark::State &state, int count) {
  // The target starts a cache line past a page boundary of its own: two page-aligned buffers
  // would put every source row at the same 4 KiB offset as its target row, and the row
  // copies would stall on that aliasing, which no real frame buffer pays.
  constexpr size_t kSkew = 16;
  std::vector<UINT32> source(kWidth * kHeight, 0xFF3366CC), target(kWidth * kHeight + kSkew);
  UINT32 *to = target.data() + kSkew;
  const std::vector<gfx::Rect> rects = DirtyRects(count);
  for (auto _ : state) {
    for (const gfx::Rect &r : rects) {
      for (int y = (int)r.top; y < (int)r.bottom; ++y) {
        std::memcpy(&to[y * kWidth + (int)r.left], &source[y * kWidth + (int)r.left], (size_t)r.Width() * 4);
      }
    }
    benchmark::ClobberMemory();
  }
}

constexpr int kCounts[] = {1, 10, 40};

}  // namespace

int main(int argc, char **argv) {
  for (int count : kCounts) {
    const std::string n = std::to_string(count);
    benchmark::RegisterBenchmark(("BlitDirtyRects/" + n).c_str(), BlitDirtyRects, count)
        ->Repetitions(vexo::bench::kRepetitions);
    benchmark::RegisterBenchmark(("CopyTheSamePixels/" + n).c_str(), CopyTheSamePixels, count)
        ->Repetitions(vexo::bench::kRepetitions);
  }
  benchmark::Initialize(&argc, argv);
  vexo::bench::MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int count : kCounts) {
    const std::string n = std::to_string(count);
    reporter.PrintRatio(("blit time ratio (" + n + " dirty rectangles at 1024 x 768 / a copy of their pixels, medians)").c_str(),
                        "BlitDirtyRects/" + n, "CopyTheSamePixels/" + n);
  }
  benchmark::Shutdown();
  return 0;
}
