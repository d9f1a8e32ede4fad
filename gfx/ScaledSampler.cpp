/*
 * Shrinks an image by keeping one pixel out of each sampleSize columns and rows, converting it to
 * premultiplied ARGB. Begin binds the destination, then the caller passes the rows that
 * IsSampledRow accepts, in order, to SampleRow. The bitmap is held by pointer and must outlive the
 * sampling.
 */
#include "gfx/ScaledSampler.h"

#include <algorithm>

namespace vexo::gfx {

int BytesPerPixel(SourceFormat format) {
  switch (format) {
    case SourceFormat::Gray:
    case SourceFormat::Index: return 1;
    case SourceFormat::Rgb:
    case SourceFormat::Bgr: return 3;
    case SourceFormat::Rgbx:
    case SourceFormat::Rgba:
    case SourceFormat::Bgrx: return 4;
  }
  return 4;
}

ScaledSampler::ScaledSampler(int srcWidth, int srcHeight, int sampleSize)
    : srcWidth_(std::max(srcWidth, 0)), srcHeight_(std::max(srcHeight, 0)), sampleSize_(std::max(sampleSize, 1)) {
  // Rounds down but keeps at least one pixel: at size 4, width 10 gives 2 and width 3 gives 1.
  scaledWidth_ = srcWidth_ ? std::max(srcWidth_ / sampleSize_, 1) : 0;
  scaledHeight_ = srcHeight_ ? std::max(srcHeight_ / sampleSize_, 1) : 0;
}

bool ScaledSampler::Begin(Bitmap &dst, SourceFormat format, bool dither, const uint32_t *palette, int paletteCount) {
  (void)dither;  // ARGB8888 output keeps full depth; dithering only matters for narrower pixels
  if (dst.IsNull() || dst.Width() != scaledWidth_ || dst.Height() != scaledHeight_) return false;
  dst_ = &dst;
  format_ = format;
  palette_ = palette;
  // Without a palette the count is 0, so each index maps to transparent.
  paletteCount_ = palette ? paletteCount : 0;
  nextRow_ = 0;
  return true;
}

bool ScaledSampler::IsSampledRow(int srcY) const {
  // Sampling starts mid-cell. With height 11 and size 4, rows 2 and 6 are taken; row 10 fits the
  // step but exceeds the two output rows.
  int first = std::min(sampleSize_ / 2, srcHeight_ - 1);
  return srcY >= first && (srcY - first) % sampleSize_ == 0 && (srcY - first) / sampleSize_ < scaledHeight_;
}

bool ScaledSampler::SampleRow(const uint8_t *src) {
  // The row number is not checked here: whatever is passed fills the next output row.
  if (!dst_ || !src || nextRow_ >= scaledHeight_) return false;
  uint32_t *out = dst_->Row(nextRow_++);
  int bpp = BytesPerPixel(format_);
  // The limit keeps a source narrower than half a step inside its row.
  int x0 = std::min(sampleSize_ / 2, srcWidth_ - 1);
  for (int x = 0; x < scaledWidth_; ++x) {
    const uint8_t *p = src + (size_t)(x0 + x * sampleSize_) * bpp;
    Color c = 0;
    switch (format_) {
      case SourceFormat::Gray: c = ColorArgb(255, p[0], p[0], p[0]); break;
      case SourceFormat::Index: c = p[0] < paletteCount_ ? palette_[p[0]] : 0; break;
      case SourceFormat::Rgb:
      case SourceFormat::Rgbx: c = ColorArgb(255, p[0], p[1], p[2]); break;
      case SourceFormat::Rgba: c = ColorArgb(p[3], p[0], p[1], p[2]); break;
      case SourceFormat::Bgr:
      case SourceFormat::Bgrx: c = ColorArgb(255, p[2], p[1], p[0]); break;
    }
    out[x] = Premultiply(c);
  }
  return true;
}

}  // namespace vexo::gfx
