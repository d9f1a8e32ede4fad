/*
 * Manages pixels that are either owned or borrowed: pixels_ points into owned_ or at a caller's
 * memory, and drawing and reading go through pixels_ and rowBytes_ in both cases. SetConfig must
 * succeed before AllocPixels or SetExternalPixels supplies the pixels; until then the bitmap
 * counts as null. Copying gives the target its own pixels, while moving hands over the buffer or
 * the view.
 */
#include "gfx/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vexo::gfx {

bool Bitmap::SetConfig(BitmapConfig config, int width, int height) {
  Reset();
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  if (config != BitmapConfig::Argb8888 || width <= 0 || height <= 0 ||
      (uint64_t)width * (uint64_t)height > kMaxPixels)
    return false;
  config_ = config;
  width_ = width;
  height_ = height;
  rowBytes_ = (size_t)width * 4;
  return true;
}

bool Bitmap::AllocPixels() {
  if (config_ == BitmapConfig::None) return false;
  try {
    owned_.assign((size_t)width_ * (size_t)height_, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  rowBytes_ = (size_t)width_ * 4;
  pixels_ = owned_.data();
  return true;
}

void Bitmap::SetExternalPixels(void *pixels, size_t rowBytes) {
  owned_.clear();
  owned_.shrink_to_fit();
  pixels_ = (uint32_t *)pixels;
  // A smaller stride is raised to width x 4, so that rows cannot overlap.
  rowBytes_ = std::max(rowBytes, (size_t)width_ * 4);
}

void Bitmap::Reset() {
  config_ = BitmapConfig::None;
  width_ = height_ = 0;
  rowBytes_ = 0;
  opaque_ = false;
  pixels_ = nullptr;
  owned_.clear();
  owned_.shrink_to_fit();
}

void Bitmap::Erase(Color color) {
  if (IsNull()) return;
  PmColor p = Premultiply(color);
  for (int y = 0; y < height_; ++y) std::fill_n(Row(y), width_, p);
}

PmColor Bitmap::PixelAt(int x, int y) const {
  if (IsNull() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

Bitmap::Bitmap(const Bitmap &other) { *this = other; }

Bitmap &Bitmap::operator=(const Bitmap &other) {
  if (this == &other) return *this;
  Reset();
  if (other.config_ == BitmapConfig::None) return *this;
  SetConfig(other.config_, other.width_, other.height_);
  opaque_ = other.opaque_;
  if (other.pixels_ && AllocPixels()) {
    // Goes row by row because a viewed source can have padding after its pixels, while the copy
    // has none.
    for (int y = 0; y < height_; ++y) std::memcpy(Row(y), other.Row(y), (size_t)width_ * 4);
  }
  return *this;
}

Bitmap::Bitmap(Bitmap &&other) noexcept { *this = std::move(other); }

Bitmap &Bitmap::operator=(Bitmap &&other) noexcept {
  if (this == &other) return *this;
  // Must be found out before the move empties other.owned_; a view keeps the caller's address
  // instead.
  bool ownedByOther = other.pixels_ && other.pixels_ == other.owned_.data();
  config_ = other.config_;
  width_ = other.width_;
  height_ = other.height_;
  rowBytes_ = other.rowBytes_;
  opaque_ = other.opaque_;
  owned_ = std::move(other.owned_);
  pixels_ = ownedByOther ? owned_.data() : other.pixels_;
  other.owned_.clear();
  other.pixels_ = nullptr;
  other.config_ = BitmapConfig::None;
  other.width_ = other.height_ = 0;
  other.rowBytes_ = 0;
  return *this;
}

}  // namespace vexo::gfx
