// BMP decoding (BITMAPINFOHEADER and later headers, uncompressed): the header is checked by
// ReadBmpHeader, and every palette index and row against the bytes of the file.
#include "gfx/BmpHeader.h"
#include "gfx/ImageDecoder.h"
#include "gfx/ScaledSampler.h"

#include <cstring>
#include <vector>

namespace vexo::gfx {

namespace {

class BmpDecoder : public ImageDecoder {
 public:
  ImageFormat GetFormat() const override { return ImageFormat::Bmp; }

 protected:
  bool OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) override;
};

// Reads the whole file first, since the layout's palette and the row pointers refer to its bytes,
// then feeds the sampled rows to the sampler from top to bottom.
bool BmpDecoder::OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) {
  std::vector<uint8_t> file;
  if (!stream.Rewind() || !stream.ReadAll(&file)) return false;
  const uint8_t *d = file.data();
  BmpLayout layout;
  if (!ReadBmpHeader(d, file.size(), &layout)) return false;
  const int32_t width = layout.width, height = layout.height;
  const uint16_t bpp = layout.bitsPerPixel;
  if ((uint64_t)width * (uint64_t)height > Bitmap::kMaxPixels) return false;

  std::vector<uint32_t> palette;
  // A colour count that is 0 or not below the entries present selects the entries present: with
  // 256 present, 300 gives 256 and 16 gives 16.
  const uint32_t entries = layout.colorsUsed && layout.colorsUsed < layout.paletteEntries ? layout.colorsUsed
                                                                                           : layout.paletteEntries;
  for (uint32_t i = 0; i < entries; ++i) {
    const BmpPaletteEntry &e = layout.palette[i];
    palette.push_back(ColorArgb(255, e.Red, e.Green, e.Blue));
  }

  ScaledSampler sampler(width, height, GetSampleSize());
  if (!bitmap.SetConfig(BitmapConfig::Argb8888, sampler.ScaledWidth(), sampler.ScaledHeight())) return false;
  // Comes after SetConfig, which clears the flag. A Bounds call then returns with size and opacity
  // but no pixels.
  bitmap.SetOpaque(true);
  if (mode == DecodeMode::Bounds) return true;
  SourceFormat format = bpp <= 8 ? SourceFormat::Index : bpp == 24 ? SourceFormat::Bgr : SourceFormat::Bgrx;
  if (!bitmap.AllocPixels() ||
      !sampler.Begin(bitmap, format, GetDitherImage(), palette.data(), (int)palette.size()))
    return false;

  // Holds one index byte per pixel for depths under 8, so the sampler sees the same layout as for
  // 8-bit rows.
  std::vector<uint8_t> unpacked(bpp < 8 ? (size_t)width : 0);
  for (int32_t y = 0; y < height; ++y) {
    if (!sampler.IsSampledRow(y)) continue;
    // Rows are stored bottom to top unless topDown is set: with height 4, y 0 reads file row 3.
    int32_t fileRow = layout.topDown ? y : height - 1 - y;
    const uint8_t *row = d + layout.dataOffset + layout.rowBytes * (uint64_t)fileRow;
    if (bpp < 8) {
      int perByte = 8 / bpp;
      uint8_t mask = (uint8_t)((1u << bpp) - 1);
      for (int32_t x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits. At 4 bits, x 0 shifts by 4 and x 1 by 0; at
        // 1 bit, x 9 takes byte 1 shifted by 6.
        int shift = 8 - bpp * (x % perByte + 1);
        unpacked[x] = (row[x / perByte] >> shift) & mask;
      }
      row = unpacked.data();
    }
    sampler.SampleRow(row);
  }
  return true;
}

}  // namespace

std::unique_ptr<ImageDecoder> MakeBmpDecoder() { return std::make_unique<BmpDecoder>(); }

}  // namespace vexo::gfx
