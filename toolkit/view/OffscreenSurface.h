// A view's off-screen surface: a canvas over a zeroed ARGB8888 bitmap of the view's size that
// the surface owns.
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/Canvas.h"

#include <memory>

namespace vexo::toolkit {

class COffscreenSurface {
 public:
  // Null when the size is empty or the pixels cannot be allocated.
  static std::unique_ptr<COffscreenSurface> Make(int width, int height);

  gfx::Canvas &Canvas() { return canvas_; }
  gfx::Bitmap &Bitmap() { return bitmap_; }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }

 private:
  COffscreenSurface() = default;
  gfx::Bitmap bitmap_;
  gfx::Canvas canvas_;
};

}  // namespace vexo::toolkit
