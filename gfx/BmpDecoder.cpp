// BMP decoding (BITMAPINFOHEADER and later headers, uncompressed): every field, palette index
// and row is checked against the bytes of the file.
#include "gfx/ImageDecoder.h"
#include "gfx/ScaledSampler.h"

#include <cstring>
#include <vector>

namespace vexo::gfx {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoHeaderSize = 40;

uint32_t Le32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }

class BmpDecoder : public ImageDecoder {
 public:
  ImageFormat GetFormat() const override { return ImageFormat::Bmp; }

 protected:
  bool OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) override;
};

bool BmpDecoder::OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) {
  std::vector<uint8_t> file;
  if (!stream.Rewind() || !stream.ReadAll(&file)) return false;
  const size_t size = file.size();
  const uint8_t *d = file.data();
  if (size < kFileHeaderSize + kMinInfoHeaderSize || d[0] != 'B' || d[1] != 'M') return false;
  uint32_t dataOffset = Le32(d + 10);
  uint32_t infoSize = Le32(d + 14);
  int32_t width = (int32_t)Le32(d + 18);
  int32_t rawHeight = (int32_t)Le32(d + 22);
  uint16_t bpp = Le16(d + 28);
  uint32_t compression = Le32(d + 30);
  uint32_t colorsUsed = Le32(d + 46);
  if (infoSize < kMinInfoHeaderSize || infoSize > size - kFileHeaderSize || compression != 0) return false;
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
  bool topDown = rawHeight < 0;
  int32_t height = topDown ? -rawHeight : rawHeight;
  if ((uint64_t)width * (uint64_t)height > Bitmap::kMaxPixels) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;

  uint64_t rowBytes = (((uint64_t)width * bpp + 31) / 32) * 4;
  if (dataOffset > size || rowBytes * (uint64_t)height > size - dataOffset) return false;

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    size_t paletteStart = kFileHeaderSize + infoSize;
    uint32_t entries = colorsUsed ? colorsUsed : (1u << bpp);
    if (entries > (1u << bpp)) entries = 1u << bpp;
    if (paletteStart > dataOffset) return false;
    size_t available = (dataOffset - paletteStart) / 4;
    if (entries > available) entries = (uint32_t)available;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t *e = d + paletteStart + i * 4;
      palette.push_back(ColorArgb(255, e[2], e[1], e[0]));
    }
  }

  ScaledSampler sampler(width, height, GetSampleSize());
  if (!bitmap.SetConfig(BitmapConfig::Argb8888, sampler.ScaledWidth(), sampler.ScaledHeight())) return false;
  bitmap.SetOpaque(true);
  if (mode == DecodeMode::Bounds) return true;
  SourceFormat format = bpp <= 8 ? SourceFormat::Index : bpp == 24 ? SourceFormat::Bgr : SourceFormat::Bgrx;
  if (!bitmap.AllocPixels() ||
      !sampler.Begin(bitmap, format, GetDitherImage(), palette.data(), (int)palette.size()))
    return false;

  std::vector<uint8_t> unpacked(bpp < 8 ? (size_t)width : 0);
  for (int32_t y = 0; y < height; ++y) {
    if (!sampler.IsSampledRow(y)) continue;
    int32_t fileRow = topDown ? y : height - 1 - y;
    const uint8_t *row = d + dataOffset + rowBytes * (uint64_t)fileRow;
    if (bpp < 8) {
      int perByte = 8 / bpp;
      uint8_t mask = (uint8_t)((1u << bpp) - 1);
      for (int32_t x = 0; x < width; ++x) {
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
