// The image-decoder interface: a decoder reads a stream into a bitmap; the PNG and BMP
// decoders live here, other formats derive from the same class.
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/Stream.h"

#include <memory>

namespace vexo::gfx {

enum class ImageFormat { Unknown = 0, Bmp = 1, Gif = 2, Ico = 3, Jpeg = 4, Png = 5 };
// Bounds fills only the bitmap's geometry; Pixels decodes the image into it.
enum class DecodeMode { Bounds, Pixels };

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual ImageFormat GetFormat() const = 0;
  // Decodes the stream; false leaves the bitmap without pixels.
  bool Decode(Stream &stream, Bitmap &bitmap, DecodeMode mode);

  // Every sampleSize-th pixel and row is kept (1 keeps them all).
  int GetSampleSize() const { return sampleSize_; }
  void SetSampleSize(int size) { sampleSize_ = size < 1 ? 1 : size; }
  bool GetDitherImage() const { return dither_; }
  void SetDitherImage(bool on) { dither_ = on; }

 protected:
  virtual bool OnDecode(Stream &stream, Bitmap &bitmap, DecodeMode mode) = 0;

 private:
  int sampleSize_ = 1;
  bool dither_ = true;
};

// A PNG decoder when the stream starts with the PNG signature, else null. The stream is
// read past the signature either way.
std::unique_ptr<ImageDecoder> MakePngDecoderFor(Stream &stream);
// A BMP decoder (uncompressed 1, 4, 8, 24 and 32 bits per pixel, either row order).
std::unique_ptr<ImageDecoder> MakeBmpDecoder();

}  // namespace vexo::gfx
