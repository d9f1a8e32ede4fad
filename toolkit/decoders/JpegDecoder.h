// The driver's small baseline JPEG decoder: three-component Huffman-coded frames in 4:4:4 or
// 4:2:0, decoded into blit pixels (B, G, R, Reserved) or into packed R, G, B bytes. Every
// segment length, table and run is bounded by the data; anything else is refused.
#pragma once

#include <uefi/Uefi.h>

#include <array>

namespace vexo::toolkit {

// The blit build walks the segments strictly from SOI; the bitmap build wants a JFIF APP0,
// refuses restart intervals and passes over segments it does not know.
enum class JpegBuild { BlitBuffer, RgbBuffer };

struct JpegHuffmanEntry {
  UINT16 Length;  // 1-16; 17 ends the list
  UINT16 Code;
  UINT16 Symbol;
};

struct JpegHuffmanTable {
  std::array<JpegHuffmanEntry, 257> Entries{};  // canonical order, ended by length 17
  // Per code length: first and last code and the index of the first entry (no code: Max < Min).
  std::array<INT32, 17> MinCode{};
  std::array<INT32, 17> MaxCode{};
  std::array<UINT16, 17> FirstIndex{};
  // Codes of up to kLookupBits bits by their next kLookupBits bits: length (0: longer) and symbol.
  static constexpr UINT32 kLookupBits = 9;
  std::array<UINT8, 1 << kLookupBits> LookupLength{};
  std::array<UINT8, 1 << kLookupBits> LookupSymbol{};
  bool Loaded = false;
};

class JpegDecoder {
 public:
  explicit JpegDecoder(JpegBuild build) : build_(build) {}

  // Reads the segments up to the scan; false for every file this decoder cannot decode.
  bool JpegParseMarkers(const UINT8 *Data, UINTN Size);
  // Parses again and decodes the scan into Output: rows of Stride pixels, RowLimit rows.
  bool JpegDecodeFrame(const UINT8 *Data, UINTN Size, UINT8 *Output, UINTN Stride, UINTN RowLimit);

  UINT32 Width() const { return width_; }
  UINT32 Height() const { return height_; }
  UINTN BytesPerPixel() const { return build_ == JpegBuild::BlitBuffer ? 4 : 3; }
  // Width and height rounded up to the 16-pixel blocks the decoder writes.
  UINT32 PaddedWidth() const { return (width_ + 15) & ~15u; }
  UINT32 PaddedHeight() const { return (height_ + 15) & ~15u; }

 private:
  bool ParseFrameHeader(const UINT8 *Segment, UINTN Length);
  bool ParseQuantTables(const UINT8 *Segment, UINTN Length);
  bool ParseHuffmanTables(const UINT8 *Segment, UINTN Length);
  static bool JpegBuildHuffmanTable(const UINT8 *Counts, const UINT8 *Symbols, JpegHuffmanTable *Table);

  bool NextByte(UINT8 *Byte);
  void FillBits();
  bool ReadBits(UINT32 Count, INT32 *Value);
  bool JpegDecodeSymbol(const JpegHuffmanTable &Table, UINT32 *Symbol);
  bool JpegDecodeBlock(const JpegHuffmanTable &Dc, const JpegHuffmanTable &Ac, const UINT8 *Quant,
                       INT32 *Predictor, INT32 LevelShift, INT32 *Out);
  bool JpegDecodeMcu(UINTN X, UINTN Y);
  bool JpegDecodeMcus();
  bool Restart();
  void JpegStoreBlock(const UINT32 *Pixels, UINTN X, UINTN Y);

  JpegBuild build_;
  // Frame
  UINT32 width_ = 0;
  UINT32 height_ = 0;
  UINT8 lumaSampling_ = 0;
  UINT8 chromaSampling_[2] = {0, 0};
  UINT32 restartInterval_ = 0;
  bool haveFrame_ = false;
  bool haveJfif_ = false;
  // Tables: quantisation (zig-zag order) 0 luminance, 1 chrominance; Huffman DC0, DC1, AC0, AC1.
  UINT8 quant_[2][64] = {};
  bool quantLoaded_[2] = {false, false};
  JpegHuffmanTable dc_[2];
  JpegHuffmanTable ac_[2];
  // Scan and bit reader
  const UINT8 *data_ = nullptr;
  UINTN size_ = 0;
  UINTN scanStart_ = 0;
  UINTN pos_ = 0;
  UINT64 bitBuffer_ = 0;  // unread bits, most significant first
  UINT32 bitCount_ = 0;
  bool scanEnded_ = false;  // a marker or the end of the data stops the filling
  INT32 predictor_[3] = {0, 0, 0};
  // Output
  UINT8 *output_ = nullptr;
  UINTN stride_ = 0;
  UINTN rowLimit_ = 0;
};

// (Y, Cb, Cr) with chroma centred on 0 to R << 16 | G << 8 | B.
UINT32 YCbCrToRgb(INT32 Y, INT32 Cb, INT32 Cr);
// One 8-point inverse DCT pass over the values at Data[0], Data[Stride], ... Data[7 x Stride].
void JpegIdct1D(INT32 *Data, UINTN Stride);

}  // namespace vexo::toolkit
