/*
 * Runs a format's OnDecode and resets the bitmap when it fails.
 */
#include "gfx/ImageDecoder.h"

namespace vexo::gfx {

bool ImageDecoder::Decode(Stream &stream, Bitmap &bitmap, DecodeMode mode) {
  if (OnDecode(stream, bitmap, mode)) return true;
  bitmap.Reset();
  return false;
}

}  // namespace vexo::gfx
