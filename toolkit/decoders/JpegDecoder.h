// The driver's small baseline JPEG decoder: three-component Huffman-coded frames in 4:4:4 or
// 4:2:0, decoded into blit pixels (B, G, R, Reserved) or into packed R, G, B bytes. The frame's
// quantisation-table selectors and the scan's Huffman-table selectors are honoured. Every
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
  // AC coefficients whose code and extra bits both fit in kLookupBits: the bits used (0: none
  // such), the zero run before the coefficient and its value.
  std::array<UINT8, 1 << kLookupBits> CoefficientBits{};
  std::array<UINT8, 1 << kLookupBits> CoefficientRun{};
  std::array<INT16, 1 << kLookupBits> CoefficientValue{};
  bool Loaded = false;
};

// One frame component and the tables its blocks are decoded with.
struct JpegComponent {
  UINT8 Id = 0;
  UINT8 Sampling = 0;    // horizontal << 4 | vertical
  UINT8 QuantTable = 0;  // 0-3, from the frame header
  UINT8 DcTable = 0;     // 0-3, from the scan header
  UINT8 AcTable = 0;
};

class JpegDecoder {
 public:
  // Table slots a frame or scan may name.
  static constexpr UINTN kTableSlots = 4;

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
  void Reset();
  bool ParseFrameHeader(const UINT8 *Segment, UINTN Length);
  bool ParseScanHeader(const UINT8 *Segment, UINTN Length);
  bool ParseQuantTables(const UINT8 *Segment, UINTN Length);
  bool ParseHuffmanTables(const UINT8 *Segment, UINTN Length);
  bool TablesPresent() const;
  static bool JpegBuildHuffmanTable(const UINT8 *Counts, const UINT8 *Symbols, JpegHuffmanTable *Table);

  bool NextByte(UINT8 *Byte);
  void FillBits();
  bool ReadBits(UINT32 Count, INT32 *Value);
  bool JpegDecodeSymbol(const JpegHuffmanTable &Table, UINT32 *Symbol);
  bool JpegDecodeBlock(UINTN Component, INT32 LevelShift, INT32 *Out);
  bool JpegDecodeMcu(UINTN X, UINTN Y);
  bool JpegDecodeMcus();
  bool Restart();
  template <UINTN Bpp> void StoreMcu444(const INT32 *Y, const INT32 *Cb, const INT32 *Cr, UINTN X, UINTN Top);
  template <UINTN Bpp> void StoreMcu420(const INT32 (*Y)[64], const INT32 *Cb, const INT32 *Cr, UINTN X, UINTN Top);

  JpegBuild build_;
  // Frame
  UINT32 width_ = 0;
  UINT32 height_ = 0;
  JpegComponent components_[3];
  UINT32 restartInterval_ = 0;
  bool haveFrame_ = false;
  bool haveScan_ = false;
  bool haveJfif_ = false;
  // Tables by slot: quantisation values in natural order, Huffman DC and AC.
  UINT16 quant_[kTableSlots][64] = {};
  bool quantLoaded_[kTableSlots] = {};
  JpegHuffmanTable dc_[kTableSlots];
  JpegHuffmanTable ac_[kTableSlots];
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
