/*
 * Sizes the pixel store and blanks it; earlier Row and Data pointers may go stale.
 */
#include "console/FrameBuffer.h"

namespace vexo::host {

void FrameBuffer::Resize(UINT32 width, UINT32 height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{});
  Touch();
}

}  // namespace vexo::host
