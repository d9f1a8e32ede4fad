// JPEG bytes through both builds of the driver's decoder: the blit path and the image decoder.
#include "gfx/FakePool.h"
#include "toolkit/decoders/ImageDecoderFactory.h"
#include "toolkit/decoders/JpegDecode.h"

#include <cstddef>
#include <cstdint>

// The same input runs through two independent decodes, first JpegDecode and then the factory's
// decoder, whatever the first one returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::test::FakePool pool(64u << 20);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = nullptr;
  UINTN bltSize = 0, height = 0, width = 0, stride = 0;
  if (vexo::toolkit::JpegDecode(data, size, &blt, &bltSize, &height, &width, &stride) == EFI_SUCCESS) {
    // The stride counts pixels of 4 bytes each, so 10 rows at stride 16 need a buffer of at least
    // 640 bytes.
    if (height * stride * 4 > bltSize) __builtin_trap();
    // On success the caller owns the pixels, so they go back before the count of outstanding
    // blocks is checked.
    vexo::gBS->FreePool(blt);
  }
  if (pool.Outstanding() != 0) __builtin_trap();
  vexo::gfx::MemoryStream stream(data, size);
  auto decoder = vexo::toolkit::ImageDecoderFactory(stream);
  vexo::gfx::Bitmap bitmap;
  if (decoder && decoder->GetFormat() == vexo::gfx::ImageFormat::Jpeg)
    decoder->Decode(stream, bitmap, vexo::gfx::DecodeMode::Pixels);
  return 0;
}
