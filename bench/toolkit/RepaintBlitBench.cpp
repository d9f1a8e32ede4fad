// The screen output of a composite: the dirty rectangles sent to Graphics Output (the host
// adapter's Blt into its frame buffer) beside a plain memory copy of the same pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

void BlitDirtyRects(benchmark::State &state) {
  host::GraphicsOutputDevice device;
  toolkit::CGopScreen screen;
  toolkit::InitGopScreen(&screen, device.Protocol());
  gfx::Bitmap bitmap;
  bitmap.Allocate(kWidth, kHeight);
  bitmap.Erase(0xFF3366CC);
  const std::vector<gfx::Rect> rects = DirtyRects((int)state.range(0));
  for (auto _ : state) {
    toolkit::BlitDirtyRects(&screen, rects.size(), rects.data(), bitmap.Pixels());
    benchmark::ClobberMemory();
  }
}

void CopyTheSamePixels(benchmark::State &state) {
  std::vector<UINT32> source(kWidth * kHeight, 0xFF3366CC), target(kWidth * kHeight);
  const std::vector<gfx::Rect> rects = DirtyRects((int)state.range(0));
  for (auto _ : state) {
    for (const gfx::Rect &r : rects) {
      for (int y = (int)r.top; y < (int)r.bottom; ++y) {
        std::memcpy(&target[y * kWidth + (int)r.left], &source[y * kWidth + (int)r.left], (size_t)r.Width() * 4);
      }
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BlitDirtyRects)->Arg(1)->Arg(10)->Arg(40);
BENCHMARK(CopyTheSamePixels)->Arg(1)->Arg(10)->Arg(40);
