// Surfaces of views that went, kept for the next view of the same size: a page switch builds
// rows of the sizes it just freed, and a kept surface is clear but for the last bounds drawn in
// it, so taking one clears those bounds rather than every pixel.
#pragma once

#include <uefi/Uefi.h>

#include <memory>

#include "toolkit/view/OffscreenSurface.h"

namespace vexo::toolkit {

class CSurfaceCache {
 public:
  // A surface of the size whose every pixel is clear (0); null when none can be made.
  std::unique_ptr<COffscreenSurface> TakeClear(int width, int height);
  // Keeps a surface whose pixels only its canvas drew (outside its drawn bounds they are
  // clear), the oldest kept going to make room for it within a screen's worth of pixels.
  void Keep(std::unique_ptr<COffscreenSurface> surface);
  void Clear();

 private:
  static constexpr UINTN kMaxKept = 64;
  void Drop(UINTN index);

  std::unique_ptr<COffscreenSurface> kept_[kMaxKept];  // oldest first
  UINTN count_ = 0;
  UINT64 keptPixels_ = 0;
};

// Clears the pixels a surface's canvas drew since its drawn bounds were last reset, and resets
// them: what its renders leave behind, when it was clear before them.
void ClearDrawnPixels(COffscreenSurface &surface);

}  // namespace vexo::toolkit
