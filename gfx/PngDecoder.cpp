// PNG decoding through libpng: every colour type is expanded to 8-bit RGBA rows and handed to
// the scaled sampler.
#include "gfx/ImageDecoder.h"
#include "gfx/ScaledSampler.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace vexo::gfx {

namespace {

constexpr size_t kSignatureSize = 8;
// Largest side accepted; libpng refuses larger images before allocating rows.
constexpr png_uint_32 kMaxSide = 16384;

// png_error does not return; it jumps to the setjmp point in OnDecode, so a truncated stream fails
// the decode.
void ReadFromStream(png_structp png, png_bytep data, png_size_t length) {
  auto *stream = (Stream *)png_get_io_ptr(png);
  if (stream->Read(data, length) != length) png_error(png, "short read");
}

// Replaces libpng's default handler, which prints warnings to stderr.
void IgnoreWarning(png_structp, png_const_charp) {}

class PngDecoder : public ImageDecoder {
 public:
  ImageFormat GetFormat() const override { return ImageFormat::Png; }

 protected:
  bool OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) override;
};

// Frees the libpng structs on every return from OnDecode, including the one reached by a jump,
// because the reader is constructed before setjmp.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool PngDecoder::OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) {
  // MakePngDecoderFor has consumed the signature, and png_read_info expects to read it again.
  if (!stream.Rewind()) return false;
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  // Locals touched after setjmp live outside its frame.
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  // An error in a libpng call below resumes here with a nonzero value.
  if (setjmp(png_jmpbuf(r.png))) return false;
  // Must precede png_read_info, which checks the header against these limits.
  png_set_user_limits(r.png, kMaxSide, kMaxSide);
  png_set_read_fn(r.png, &stream, ReadFromStream);
  png_read_info(r.png, r.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  ScaledSampler sampler((int)width, (int)height, GetSampleSize());
  if (!bitmap.SetConfig(BitmapConfig::Argb8888, sampler.ScaledWidth(), sampler.ScaledHeight())) return false;
  // Decided by the format, not the pixels: an alpha channel whose values are all 255 still counts
  // as not opaque.
  bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
  bitmap.SetOpaque(!hasAlpha);
  // Geometry and opacity are set by now, so no row is read.
  if (mode == DecodeMode::Bounds) return true;

  if (depth == 16) png_set_strip_16(r.png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  // Adds a fourth byte only to rows that still lack alpha, so every colour type ends at four bytes
  // a pixel.
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  // Applies the transforms to info, so the row size checked next is the expanded one.
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != (size_t)width * 4) return false;

  // The whole image is held because interlaced passes revisit rows; at the side limit that is
  // 16384 x 16384 x 4 bytes, 1 GiB.
  pixels.resize((size_t)width * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + (size_t)y * width * 4;
  png_read_image(r.png, rows.data());
  png_read_end(r.png, nullptr);

  if (!bitmap.AllocPixels() || !sampler.Begin(bitmap, SourceFormat::Rgba, GetDitherImage())) return false;
  // Rows go in from top to bottom because the sampler numbers its output rows itself.
  for (png_uint_32 y = 0; y < height; ++y)
    if (sampler.IsSampledRow((int)y)) sampler.SampleRow(rows[y]);
  return true;
}

}  // namespace

std::unique_ptr<ImageDecoder> MakePngDecoderFor(Stream &stream) {
  uint8_t signature[kSignatureSize];
  // A short read ends the test first, so a partly filled buffer is never compared.
  if (stream.Read(signature, kSignatureSize) != kSignatureSize || png_sig_cmp(signature, 0, kSignatureSize) != 0)
    return nullptr;
  return std::make_unique<PngDecoder>();
}

}  // namespace vexo::gfx
