#include "toolkit/view/SurfaceCache.h"

#include <algorithm>

#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/DirtyRectList.h"

namespace vexo::toolkit {
namespace {

// At least the pixels of a 1024 x 768 screen are kept, or of the screen when it is larger.
UINT64 PixelBudget() {
  const UINT64 screen = (UINT64)gToolkit.ScreenWidth * gToolkit.ScreenHeight;
  return std::max<UINT64>(screen, 1024ull * 768ull);
}

UINT64 PixelsOf(const COffscreenSurface &surface) { return (UINT64)surface.Width() * (UINT64)surface.Height(); }

}  // namespace

void ClearDrawnPixels(COffscreenSurface &surface) {
  gfx::Canvas &canvas = surface.Canvas();
  // The drawn bounds are whole pixels inside the surface: their rows are cleared straight in
  // the bitmap (the canvas takes the pixels as they are at its next draw).
  const gfx::Rect drawn = canvas.GetDrawnBounds();
  if (!drawn.IsEmpty()) ClearPixelArea(surface.Bitmap(), PixelAreaOf(drawn));
  canvas.ResetDrawnBounds();
}

void CSurfaceCache::Drop(UINTN index) {
  keptPixels_ -= PixelsOf(*kept_[index]);
  kept_[index].reset();
  std::move(kept_ + index + 1, kept_ + count_, kept_ + index);
  --count_;  // the moved-from last slot is empty
}

std::unique_ptr<COffscreenSurface> CSurfaceCache::TakeClear(int width, int height) {
  // The most recently kept first: its pixels are the likeliest still in the processor's cache.
  for (UINTN i = count_; i-- > 0;) {
    if (kept_[i]->Width() != width || kept_[i]->Height() != height) continue;
    std::unique_ptr<COffscreenSurface> surface = std::move(kept_[i]);
    keptPixels_ -= PixelsOf(*surface);
    std::move(kept_ + i + 1, kept_ + count_, kept_ + i);
    --count_;
    ClearDrawnPixels(*surface);
    return surface;
  }
  return COffscreenSurface::Make(width, height, COffscreenSurface::Pixels::Zeroed);
}

void CSurfaceCache::Keep(std::unique_ptr<COffscreenSurface> surface) {
  if (!surface) return;
  const UINT64 pixels = PixelsOf(*surface);
  const UINT64 budget = PixelBudget();
  if (pixels > budget) return;
  while (count_ > 0 && (count_ == kMaxKept || keptPixels_ + pixels > budget)) Drop(0);
  keptPixels_ += pixels;
  kept_[count_++] = std::move(surface);
}

void CSurfaceCache::Clear() {
  while (count_ > 0) Drop(count_ - 1);
}

}  // namespace vexo::toolkit
