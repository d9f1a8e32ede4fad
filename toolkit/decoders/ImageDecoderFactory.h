// Picks the decoder for an image stream: JPEG by its first three bytes, then PNG by its
// signature, BMP for everything else.
#pragma once

#include "gfx/ImageDecoder.h"

#include <memory>

namespace vexo::toolkit {

// Never null unless allocation fails; the stream is rewound before returning.
std::unique_ptr<gfx::ImageDecoder> ImageDecoderFactory(gfx::Stream &stream);

}  // namespace vexo::toolkit
