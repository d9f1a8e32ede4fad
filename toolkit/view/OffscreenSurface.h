// A view's off-screen surface: a canvas over an ARGB8888 bitmap of the view's size whose
// pixels the surface owns.
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"

#include <cstdint>
#include <memory>

namespace vexo::toolkit {

class COffscreenSurface {
 public:
  enum class Pixels { Zeroed, Unset };
  // Null when the size is empty or the pixels cannot be allocated. Unset pixels are for a
  // caller that covers every one before the surface is read (a render clears or fills it).
  static std::unique_ptr<COffscreenSurface> Make(int width, int height, Pixels pixels = Pixels::Zeroed);

  gfx::Canvas &Canvas() { return canvas_; }
  gfx::Bitmap &Bitmap() { return bitmap_; }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }

 private:
  COffscreenSurface() = default;
  std::unique_ptr<uint32_t[]> pixels_;
  gfx::Bitmap bitmap_;
  gfx::Canvas canvas_;
};

}  // namespace vexo::toolkit
