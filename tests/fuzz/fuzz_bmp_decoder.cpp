// BMP bytes through the blit converter and the graphics layer's BMP decoder.
#include "gfx/FakePool.h"
#include "gfx/ImageDecoder.h"
#include "toolkit/decoders/BmpToBlt.h"

#include <cstddef>
#include <cstdint>

// Feeds the input to two separate decoders and traps if the converter reports a buffer too small
// for its pixels or leaves pool memory allocated.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::test::FakePool pool(64u << 20);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = nullptr;
  UINTN bltSize = 0, height = 0, width = 0;
  if (vexo::toolkit::ConvertBmpToBlt(data, size, &blt, &bltSize, &height, &width) == EFI_SUCCESS) {
    if (height * width * 4 > bltSize) __builtin_trap();
    vexo::gBS->FreePool(blt);
  }
  // Also reached after a failed conversion, which must therefore free whatever it allocated.
  if (pool.Outstanding() != 0) __builtin_trap();
  vexo::gfx::MemoryStream stream(data, size);
  vexo::gfx::Bitmap bitmap;
  auto decoder = vexo::gfx::MakeBmpDecoder();
  // Gives 1 to 3: a 7-byte input selects 2.
  decoder->SetSampleSize(size % 3 + 1);
  decoder->Decode(stream, bitmap, vexo::gfx::DecodeMode::Pixels);
  return 0;
}
