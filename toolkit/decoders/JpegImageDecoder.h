// The driver's JPEG decoder behind the graphics layer's image-decoder interface: decodes into
// packed RGB and hands the rows to the scaled sampler.
#pragma once

#include "gfx/ImageDecoder.h"

namespace vexo::toolkit {

class JpegImageDecoder : public gfx::ImageDecoder {
 public:
  gfx::ImageFormat GetFormat() const override { return gfx::ImageFormat::Jpeg; }

 protected:
  bool OnDecode(gfx::Stream &stream, gfx::Bitmap &bitmap, gfx::DecodeMode mode) override;
};

}  // namespace vexo::toolkit
