/*
 * Checks a BMP header against the file size and turns it into a BmpLayout, which is written only
 * on success. The palette pointer refers to the caller's data, so that data must outlive the
 * layout.
 */
#include "gfx/BmpHeader.h"

#include <cstring>

namespace vexo::gfx {

namespace {
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoHeaderSize = 40;
}  // namespace

bool ReadBmpHeader(const uint8_t *data, size_t size, BmpLayout *layout) {
  BmpFileHeader h;
  if (!data || !layout || size < sizeof(h)) return false;
  std::memcpy(&h, data, sizeof(h));
  if (h.CharB != 'B' || h.CharM != 'M' || h.CompressionType != 0) return false;
  if (h.HeaderSize < kMinInfoHeaderSize || h.HeaderSize > size - kFileHeaderSize) return false;
  const uint16_t bpp = h.BitPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // INT32_MIN is refused because negating it below would overflow.
  if (h.PixelWidth <= 0 || h.PixelHeight == 0 || h.PixelHeight == INT32_MIN) return false;
  BmpLayout l;
  l.width = h.PixelWidth;
  l.topDown = h.PixelHeight < 0;
  l.height = l.topDown ? -h.PixelHeight : h.PixelHeight;
  l.bitsPerPixel = bpp;
  l.dataOffset = h.ImageOffset;
  // Rows are padded to 4 bytes: 3 pixels at 24 bits need 9 bytes and take 12.
  l.rowBytes = (((uint64_t)l.width * bpp + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap.
  if (l.dataOffset > size || l.rowBytes * (uint64_t)l.height > size - l.dataOffset) return false;
  const size_t paletteStart = kFileHeaderSize + h.HeaderSize;
  if (bpp <= 8) {
    if (paletteStart > l.dataOffset) return false;
    const size_t present = (l.dataOffset - paletteStart) / sizeof(BmpPaletteEntry);
    // Limits the count to what the depth can index: with 10 entries present, an 8-bit image gets
    // 10 and a 1-bit image gets 2.
    l.paletteEntries = (uint32_t)(present < (1u << bpp) ? present : (1u << bpp));
    l.palette = (const BmpPaletteEntry *)(data + paletteStart);
    l.colorsUsed = h.NumberOfColors;
  }
  *layout = l;
  return true;
}

}  // namespace vexo::gfx
