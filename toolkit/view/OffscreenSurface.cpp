#include "toolkit/view/OffscreenSurface.h"

#include <new>

namespace vexo::toolkit {

std::unique_ptr<COffscreenSurface> COffscreenSurface::Make(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<COffscreenSurface> surface(new (std::nothrow) COffscreenSurface());
  if (!surface || !surface->bitmap_.Allocate(width, height) || !surface->canvas_.SetTarget(surface->bitmap_)) {
    return nullptr;
  }
  return surface;
}

}  // namespace vexo::toolkit
