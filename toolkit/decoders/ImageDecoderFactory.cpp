/*
 * Chooses a decoder from the first bytes of a stream and hands the stream back at its start.
 */
#include "toolkit/decoders/ImageDecoderFactory.h"

#include "toolkit/decoders/JpegImageDecoder.h"

#include <uefi/Uefi.h>

namespace vexo::toolkit {

std::unique_ptr<gfx::ImageDecoder> ImageDecoderFactory(gfx::Stream &stream) {
  UINT8 head[3] = {0, 0, 0};
  std::unique_ptr<gfx::ImageDecoder> decoder;
  if (stream.Read(head, sizeof(head)) == sizeof(head) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    decoder = std::make_unique<JpegImageDecoder>();
  } else {
    // The JPEG test has consumed bytes, so the PNG test must begin again from the start.
    stream.Rewind();
    decoder = gfx::MakePngDecoderFor(stream);
    if (!decoder) {
      stream.Rewind();
      decoder = gfx::MakeBmpDecoder();
    }
  }
  stream.Rewind();
  return decoder;
}

}  // namespace vexo::toolkit
