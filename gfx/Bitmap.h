// A bitmap of premultiplied ARGB8888 pixels (bytes B, G, R, A per pixel, the Graphics Output
// blit layout), owning its pixels or viewing a caller's buffer.
#pragma once

#include "gfx/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexo::gfx {

enum class BitmapConfig { None, Argb8888 };

class Bitmap {
 public:
  // Largest pixel count a bitmap accepts (a 16384 x 16384 image).
  static constexpr uint64_t kMaxPixels = 1ull << 28;

  Bitmap() = default;

  // Sets the geometry and forgets any pixels; false (and a null bitmap) when out of range.
  bool SetConfig(BitmapConfig config, int width, int height);
  // Allocates zeroed, owned pixels for the configured size.
  bool AllocPixels();
  bool Allocate(int width, int height) { return SetConfig(BitmapConfig::Argb8888, width, height) && AllocPixels(); }
  // Views a caller's buffer of the configured size (rowBytes >= width x 4); the caller keeps it alive.
  void SetExternalPixels(void *pixels, size_t rowBytes);
  void Reset();

  BitmapConfig Config() const { return config_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t RowBytes() const { return rowBytes_; }
  size_t ByteSize() const { return rowBytes_ * (size_t)height_; }
  bool HasPixels() const { return pixels_ != nullptr; }
  bool IsNull() const { return config_ == BitmapConfig::None || !pixels_; }

  uint32_t *Pixels() { return pixels_; }
  const uint32_t *Pixels() const { return pixels_; }
  uint32_t *Row(int y) { return (uint32_t *)((uint8_t *)pixels_ + rowBytes_ * (size_t)y); }
  const uint32_t *Row(int y) const { return (const uint32_t *)((const uint8_t *)pixels_ + rowBytes_ * (size_t)y); }

  bool IsOpaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }

  // Fills every pixel with the colour (premultiplied on the way).
  void Erase(Color color);
  // The stored (premultiplied) pixel, and the same as an unpremultiplied colour; 0 outside.
  PmColor PixelAt(int x, int y) const;
  Color ColorAt(int x, int y) const { return Unpremultiply(PixelAt(x, y)); }

  Bitmap(const Bitmap &other);
  Bitmap &operator=(const Bitmap &other);
  Bitmap(Bitmap &&other) noexcept;
  Bitmap &operator=(Bitmap &&other) noexcept;

 private:
  BitmapConfig config_ = BitmapConfig::None;
  int width_ = 0;
  int height_ = 0;
  size_t rowBytes_ = 0;
  bool opaque_ = false;
  uint32_t *pixels_ = nullptr;
  std::vector<uint32_t> owned_;
};

}  // namespace vexo::gfx
