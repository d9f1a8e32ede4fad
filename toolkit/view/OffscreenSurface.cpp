/*
 * Ties a bitmap, its pixel buffer and a canvas together, returning null when any step fails, so a
 * caller never gets a half-built surface.
 */
#include "toolkit/view/OffscreenSurface.h"

#include <algorithm>
#include <new>

namespace vexo::toolkit {

std::unique_ptr<COffscreenSurface> COffscreenSurface::Make(int width, int height, Pixels pixels) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<COffscreenSurface> surface(new (std::nothrow) COffscreenSurface());
  if (!surface || !surface->bitmap_.SetConfig(gfx::BitmapConfig::Argb8888, width, height)) return nullptr;
  // Widened before multiplying, so that the product is not computed in int.
  const size_t count = (size_t)width * (size_t)height;
  surface->pixels_.reset(new (std::nothrow) uint32_t[count]);
  if (!surface->pixels_) return nullptr;
  if (pixels == Pixels::Zeroed) std::fill_n(surface->pixels_.get(), count, 0u);
  surface->bitmap_.SetExternalPixels(surface->pixels_.get(), (size_t)width * 4);
  if (!surface->canvas_.SetTarget(surface->bitmap_)) return nullptr;
  return surface;
}

}  // namespace vexo::toolkit
