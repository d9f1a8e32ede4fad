// The simulated display's memory: pixels in the UEFI blue-green-red-reserved layout, row after
// row without padding, with a change counter the display backends poll.
#pragma once

#include <uefi/GraphicsOutput.h>

#include <cstdint>
#include <vector>

namespace vexo::host {

class FrameBuffer {
 public:
  void Resize(UINT32 width, UINT32 height);
  UINT32 Width() const { return width_; }
  UINT32 Height() const { return height_; }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Row(UINT32 y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Row(UINT32 y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL &At(UINT32 x, UINT32 y) { return Row(y)[x]; }
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &At(UINT32 x, UINT32 y) const { return Row(y)[x]; }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Data() { return pixels_.data(); }
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Data() const { return pixels_.data(); }
  size_t SizeInBytes() const { return pixels_.size() * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL); }

  // Bumped on every change so a window redraws only when something was drawn.
  void Touch() { ++generation_; }
  uint64_t Generation() const { return generation_; }

 private:
  UINT32 width_ = 0;
  UINT32 height_ = 0;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels_;
  uint64_t generation_ = 0;
};

}  // namespace vexo::host
