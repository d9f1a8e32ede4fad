// Turns decoded source rows into a bitmap of premultiplied ARGB8888 pixels, keeping every
// sampleSize-th pixel and row (the centre one of each group).
#pragma once

#include "gfx/Bitmap.h"

#include <cstdint>

namespace vexo::gfx {

enum class SourceFormat {
  Gray,   // 1 byte
  Index,  // 1 byte into an ARGB palette
  Rgb,    // R, G, B
  Rgbx,   // R, G, B, unused
  Rgba,   // R, G, B, A (not premultiplied)
  Bgr,    // B, G, R
  Bgrx,   // B, G, R, unused
};

class ScaledSampler {
 public:
  ScaledSampler(int srcWidth, int srcHeight, int sampleSize);

  int ScaledWidth() const { return scaledWidth_; }
  int ScaledHeight() const { return scaledHeight_; }

  // Binds the bitmap (already allocated at the scaled size) and the row format. The palette
  // holds paletteCount unpremultiplied ARGB colours; out-of-range indices give transparent black.
  bool Begin(Bitmap &dst, SourceFormat format, bool dither, const uint32_t *palette = nullptr,
             int paletteCount = 0);
  // True when source row srcY is one of the sampled rows.
  bool IsSampledRow(int srcY) const;
  // Writes the next sampled row from a source row of srcWidth pixels; false when all are written.
  bool SampleRow(const uint8_t *srcRow);
  int RowsWritten() const { return nextRow_; }

 private:
  int srcWidth_, srcHeight_, sampleSize_;
  int scaledWidth_, scaledHeight_;
  Bitmap *dst_ = nullptr;
  SourceFormat format_ = SourceFormat::Rgb;
  const uint32_t *palette_ = nullptr;
  int paletteCount_ = 0;
  int nextRow_ = 0;
};

int BytesPerPixel(SourceFormat format);

}  // namespace vexo::gfx
