/*
 * Turns a JPEG stream into a bitmap in two passes over one in-memory copy. The first reads the
 * headers, which fix the scaled size and the bitmap's configuration; a bounds request ends there.
 * The second decodes the whole frame into an RGB buffer, whose rows then go to the sampler from
 * top to bottom.
 */
#include "toolkit/decoders/JpegImageDecoder.h"

#include "engine/core/Memory.h"
#include "gfx/ScaledSampler.h"
#include "toolkit/decoders/JpegDecoder.h"

#include <memory>
#include <vector>

namespace vexo::toolkit {

bool JpegImageDecoder::OnDecode(gfx::Stream &stream, gfx::Bitmap &bitmap, gfx::DecodeMode mode) {
  if (stream.GetLength() == 0 || !stream.Rewind()) return false;
  std::vector<UINT8> file;
  if (!stream.ReadAll(&file)) return false;
  auto decoder = std::make_unique<JpegDecoder>(JpegBuild::RgbBuffer);
  if (!decoder->JpegParseMarkers(file.data(), file.size())) return false;

  gfx::ScaledSampler sampler((int)decoder->Width(), (int)decoder->Height(), GetSampleSize());
  if (!bitmap.SetConfig(gfx::BitmapConfig::Argb8888, sampler.ScaledWidth(), sampler.ScaledHeight())) return false;
  bitmap.SetOpaque(true);
  if (mode == gfx::DecodeMode::Bounds) return true;

  // The decoder writes whole 16-pixel blocks: a 100 x 50 image needs 112 x 64 pixels here, though
  // only its 50 real rows are sampled.
  const UINTN stride = decoder->PaddedWidth(), rows = decoder->PaddedHeight();
  if ((UINT64)stride * rows > gfx::Bitmap::kMaxPixels) return false;
  // The zeroed RGB rows come from the pool and go back to it on every path.
  struct PoolBlock {
    UINT8 *bytes;
    ~PoolBlock() { FreeAndClear(&bytes); }
  } rgb{(UINT8 *)AllocateZeroPool(stride * rows * 3)};
  if (!rgb.bytes) return false;
  if (!decoder->JpegDecodeFrame(file.data(), file.size(), rgb.bytes, stride, rows)) return false;
  if (!bitmap.AllocPixels() || !sampler.Begin(bitmap, gfx::SourceFormat::Rgb, GetDitherImage())) return false;
  for (UINT32 y = 0; y < decoder->Height(); ++y)
    if (sampler.IsSampledRow((int)y)) sampler.SampleRow(rgb.bytes + (UINTN)y * stride * 3);
  return sampler.RowsWritten() == sampler.ScaledHeight();
}

}  // namespace vexo::toolkit
