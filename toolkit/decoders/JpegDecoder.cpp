#include "toolkit/decoders/JpegDecoder.h"

#include <cstring>

namespace vexo::toolkit {

namespace {

enum Marker : UINT8 {
  kSof0 = 0xC0, kSof15 = 0xCF, kDht = 0xC4, kRst0 = 0xD0, kRst7 = 0xD7, kSoi = 0xD8, kEoi = 0xD9,
  kSos = 0xDA, kDqt = 0xDB, kDnl = 0xDC, kDri = 0xDD, kDhp = 0xDE, kExp = 0xDF, kApp0 = 0xE0,
};

// Position in natural order of each zig-zag index.
constexpr UINT8 kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Offsets of the four luma blocks' chroma samples in a 4:2:0 MCU.
constexpr UINTN kChromaOffset420[4] = {0, 4, 32, 36};

constexpr UINT16 Be16(const UINT8 *p) { return (UINT16)((p[0] << 8) | p[1]); }

// Arithmetic of the inverse transform: 32-bit wrapping products shifted right by 14.
constexpr INT32 Wrap(INT64 v) { return (INT32)(UINT32)(UINT64)v; }
constexpr INT32 Mul(INT64 a, INT32 k) { return Wrap((INT64)((UINT64)a * (UINT64)(INT64)k)) >> 14; }

constexpr UINT32 Clamp255(INT64 v) { return v < 0 ? 0 : v > 255 ? 255 : (UINT32)v; }

}  // namespace

UINT32 YCbCrToRgb(INT32 Y, INT32 Cb, INT32 Cr) {
  INT64 d = (INT64)Y * 16384;
  INT64 r = (d + (INT64)Cr * 23400) >> 14;
  INT64 g = (d - (INT64)Cb * 5638 - (INT64)Cr * 11700) >> 14;
  INT64 b = (d + (((INT64)Cb * 5638) >> 3) + (INT64)Cb * 28190) >> 14;
  return Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b);
}

void JpegIdct1D(INT32 *p, UINTN st) {
  INT64 s0 = p[0], s1 = p[st], s2 = p[2 * st], s3 = p[3 * st];
  INT64 s4 = p[4 * st], s5 = p[5 * st], s6 = p[6 * st], s7 = p[7 * st];
  INT32 e = Mul(s7 + s5 + s1 + s3, 11585);
  INT32 f = Mul(s1 + s3 + e, 8867);
  INT32 g = Mul(s3 + s5, 11585);
  INT32 a = Mul(s4, 11585);
  INT32 h = Mul(s0, 11585);
  INT64 l = (INT64)a + h;
  INT32 m = Mul(s6 + s2, 11585);
  INT32 o = Mul(s2 + m, 8867);
  INT32 r = Mul(s1 + g + f, 8352);
  p[0] = Wrap(l + o + r) >> 1;
  p[7 * st] = Wrap(l + o - r) >> 1;
  INT32 e2 = Mul(s1 + s3 - e, 21407);
  INT64 h2 = (INT64)h - a;
  INT32 b = Mul(s2 - m, 21407);
  INT32 t = Mul(s1 + e2 - g, 9852);
  p[st] = Wrap(h2 + b + t) >> 1;
  p[6 * st] = Wrap(h2 + b - t) >> 1;
  INT32 e3 = Mul(s1 - g - e2, 14745);
  p[2 * st] = Wrap(h2 + e3 - b) >> 1;
  p[5 * st] = Wrap(h2 - b - e3) >> 1;
  INT32 d = Mul(s1 + g - f, 41990);
  p[3 * st] = Wrap(l + d - o) >> 1;
  p[4 * st] = Wrap(l - o - d) >> 1;
}

bool JpegDecoder::JpegBuildHuffmanTable(const UINT8 *Counts, const UINT8 *Symbols, JpegHuffmanTable *Table) {
  UINTN n = 0;
  INT32 code = 0;
  for (UINT16 len = 1; len <= 16; ++len) {
    Table->FirstIndex[len] = (UINT16)n;
    Table->MinCode[len] = code;
    for (UINT32 i = 0; i < Counts[len - 1]; ++i) {
      if (n >= 256) return false;
      Table->Entries[n] = {len, (UINT16)code, Symbols[n]};
      ++n;
      ++code;
    }
    Table->MaxCode[len] = code - 1;  // below MinCode when this length has no codes
    code <<= 1;
  }
  Table->Entries[n] = {17, 0, 0};
  // Short codes by prefix; the shortest matching length wins, as in the bit-by-bit search.
  constexpr UINT32 bits = JpegHuffmanTable::kLookupBits;
  Table->LookupLength.fill(0);
  for (UINT32 len = 1; len <= bits; ++len)
    for (INT32 c = Table->MinCode[len]; c <= Table->MaxCode[len] && c < (1 << len); ++c) {
      UINT8 symbol = (UINT8)Table->Entries[Table->FirstIndex[len] + (c - Table->MinCode[len])].Symbol;
      for (UINT32 fill = 0; fill < (1u << (bits - len)); ++fill) {
        UINT32 at = ((UINT32)c << (bits - len)) | fill;
        if (Table->LookupLength[at] == 0) {
          Table->LookupLength[at] = (UINT8)len;
          Table->LookupSymbol[at] = symbol;
        }
      }
    }
  Table->Loaded = true;
  return true;
}

bool JpegDecoder::ParseFrameHeader(const UINT8 *s, UINTN len) {
  // Three components are required: a greyscale frame has no chroma to convert from.
  if (len < 17 || s[2] != 8 || s[7] != 3) return false;
  height_ = Be16(s + 3);
  width_ = Be16(s + 5);
  lumaSampling_ = s[9];
  chromaSampling_[0] = s[12];
  chromaSampling_[1] = s[15];
  if (width_ == 0 || height_ == 0) return false;
  haveFrame_ = true;
  return true;
}

bool JpegDecoder::ParseQuantTables(const UINT8 *s, UINTN len) {
  // One segment may carry several tables, each an id byte and 64 values.
  for (UINTN at = 2; at < len;) {
    if (len - at < 65) return false;
    UINT8 id = s[at];
    if (id >> 4) return false;  // 16-bit tables are not baseline
    if (id < 2) {
      std::memcpy(quant_[id], s + at + 1, 64);
      quantLoaded_[id] = true;
    }
    at += 65;
  }
  return true;
}

bool JpegDecoder::ParseHuffmanTables(const UINT8 *s, UINTN len) {
  // One segment may carry several tables, each a class/id byte, 16 counts and the symbols.
  for (UINTN at = 2; at < len;) {
    if (len - at < 17) return false;
    UINT8 classId = s[at];
    const UINT8 *counts = s + at + 1;
    UINTN total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (total > 256 || len - at - 17 < total) return false;
    JpegHuffmanTable *table = classId == 0x00 ? &dc_[0] : classId == 0x01 ? &dc_[1]
                            : classId == 0x10 ? &ac_[0] : classId == 0x11 ? &ac_[1] : nullptr;
    if (table && !JpegBuildHuffmanTable(counts, s + at + 17, table)) return false;
    at += 17 + total;
  }
  return true;
}

bool JpegDecoder::JpegParseMarkers(const UINT8 *Data, UINTN Size) {
  *this = JpegDecoder(build_);
  if (!Data || Size < 4 || Data[0] != 0xFF || Data[1] != kSoi) return false;
  const bool blit = build_ == JpegBuild::BlitBuffer;
  UINTN pos = 2;
  for (;;) {
    if (Size - pos < 4 || Data[pos] != 0xFF) return false;
    UINT8 m = Data[pos + 1];
    if (m == 0xFF) {
      if (blit) return false;
      ++pos;  // fill byte before a marker
      continue;
    }
    if (m == kEoi) return false;  // no scan
    if (blit) {
      bool refused = m < 0xC0 || (m > kSof0 && m <= kSof15 && m != kDht) || m == kDnl || m == kDhp || m == kExp;
      if (refused) return false;
    } else if (m == kDri) {
      return false;
    }
    const UINT8 *seg = Data + pos + 2;  // at the length field
    UINTN len = Be16(seg);
    if (len < 2 || len > Size - pos - 2) return false;
    switch (m) {
      case kSof0:
        if (!ParseFrameHeader(seg, len)) return false;
        break;
      case kDqt:
        if (!ParseQuantTables(seg, len)) return false;
        break;
      case kDht:
        if (!ParseHuffmanTables(seg, len)) return false;
        break;
      case kDri:
        if (len < 4) return false;
        restartInterval_ = Be16(seg + 2);
        break;
      case kApp0:
        if (len >= 7 && std::memcmp(seg + 2, "JFIF", 5) == 0) haveJfif_ = true;
        break;
      case kSos:
        // One interleaved scan of the three components.
        if (len != 12 || seg[2] != 3) return false;
        scanStart_ = pos + 2 + len;
        break;
      default: break;  // APPn, COM and other segments are passed over
    }
    pos += 2 + len;
    if (m == kSos) break;
  }
  if (!haveFrame_ || !quantLoaded_[0] || !quantLoaded_[1] || !dc_[0].Loaded || !dc_[1].Loaded ||
      !ac_[0].Loaded || !ac_[1].Loaded)
    return false;
  if (!blit && !haveJfif_) return false;
  // Sampling the decoder cannot reproduce is refused, not drawn black.
  if (chromaSampling_[0] != 0x11 || chromaSampling_[1] != 0x11) return false;
  if (lumaSampling_ != 0x11 && lumaSampling_ != 0x22) return false;
  // Each block takes at least two bits (a DC code and an end of block), so a frame larger than
  // its scan data could hold is refused before any buffer is sized for it.
  UINT64 blocks = lumaSampling_ == 0x22 ? (UINT64)((width_ + 15) / 16) * ((height_ + 15) / 16) * 6
                                        : (UINT64)((width_ + 7) / 8) * ((height_ + 7) / 8) * 3;
  if (blocks > (UINT64)(Size - scanStart_) * 4) return false;
  data_ = Data;
  size_ = Size;
  return true;
}

// The next entropy-coded byte: 0xFF 0x00 stands for 0xFF; a restart marker outside a restart
// interval is passed over; any other marker, or the end of the data, ends the scan.
bool JpegDecoder::NextByte(UINT8 *Byte) {
  if (pos_ >= size_) return false;
  UINT8 b = data_[pos_];
  if (b == 0xFF) {
    if (pos_ + 1 >= size_) return false;
    UINT8 next = data_[pos_ + 1];
    if (next == 0x00) {
      pos_ += 2;
      *Byte = 0xFF;
      return true;
    }
    // Inside restart intervals the marker is left for Restart() to step over.
    if (next < kRst0 || next > kRst7 || restartInterval_) return false;
    pos_ += 2;
    if (pos_ >= size_ || data_[pos_] == 0xFF) return false;
    b = data_[pos_];
  }
  ++pos_;
  *Byte = b;
  return true;
}

void JpegDecoder::FillBits() {
  UINT8 b = 0;
  while (bitCount_ <= 56 && !scanEnded_) {
    if (!NextByte(&b)) {
      scanEnded_ = true;
      break;
    }
    bitBuffer_ |= (UINT64)b << (56 - bitCount_);
    bitCount_ += 8;
  }
}

bool JpegDecoder::ReadBits(UINT32 Count, INT32 *Value) {
  if (Count == 0) {
    *Value = 0;
    return true;
  }
  if (bitCount_ < Count) FillBits();
  if (bitCount_ < Count) return false;
  *Value = (INT32)(bitBuffer_ >> (64 - Count));
  bitBuffer_ <<= Count;
  bitCount_ -= Count;
  return true;
}

bool JpegDecoder::JpegDecodeSymbol(const JpegHuffmanTable &Table, UINT32 *Symbol) {
  if (bitCount_ < 16) FillBits();
  const UINT32 peek = (UINT32)(bitBuffer_ >> (64 - JpegHuffmanTable::kLookupBits));
  const UINT32 shortLength = Table.LookupLength[peek];
  if (shortLength != 0) {
    if (shortLength > bitCount_) return false;
    *Symbol = Table.LookupSymbol[peek];
    bitBuffer_ <<= shortLength;
    bitCount_ -= shortLength;
    return true;
  }
  // Longer codes, one bit at a time; no code is longer than 16 bits, so a miss at 16 is corrupt.
  INT32 code = 0;
  for (UINTN len = 1; len <= 16 && len <= bitCount_; ++len) {
    code = (INT32)(bitBuffer_ >> (64 - len));
    if (code >= Table.MinCode[len] && code <= Table.MaxCode[len]) {
      *Symbol = Table.Entries[Table.FirstIndex[len] + (code - Table.MinCode[len])].Symbol;
      bitBuffer_ <<= len;
      bitCount_ -= (UINT32)len;
      return true;
    }
  }
  return false;
}

bool JpegDecoder::JpegDecodeBlock(const JpegHuffmanTable &Dc, const JpegHuffmanTable &Ac, const UINT8 *Quant,
                                  INT32 *Predictor, INT32 LevelShift, INT32 *Out) {
  INT32 coef[64] = {};
  UINT32 symbol = 0;
  INT32 extra = 0;
  auto valueOf = [&](UINT32 n, INT32 *v) {
    if (!ReadBits(n, &extra)) return false;
    *v = (n && extra < (1 << (n - 1))) ? extra - (1 << n) + 1 : extra;
    return true;
  };
  if (!JpegDecodeSymbol(Dc, &symbol)) return false;
  INT32 dc = 0;
  if (!valueOf(symbol & 0xF, &dc)) return false;
  for (UINTN k = 1; k <= 63;) {
    if (!JpegDecodeSymbol(Ac, &symbol)) return false;
    if (symbol == 0) break;
    k += symbol >> 4;
    if (k > 63) return false;  // a run past the end of the block
    if (!valueOf(symbol & 0xF, &coef[k])) return false;
    ++k;
  }
  *Predictor = Wrap((INT64)*Predictor + dc);
  coef[0] = *Predictor;
  for (UINTN i = 0; i < 64; ++i) Out[kZigZag[i]] = Wrap((INT64)coef[i] * Quant[i]);
  for (UINTN row = 0; row < 8; ++row) JpegIdct1D(Out + row * 8, 1);
  for (UINTN col = 0; col < 8; ++col) JpegIdct1D(Out + col, 8);
  if (LevelShift)
    for (UINTN i = 0; i < 64; ++i) Out[i] = Wrap((INT64)Out[i] + LevelShift);
  return true;
}

void JpegDecoder::JpegStoreBlock(const UINT32 *Pixels, UINTN X, UINTN Y) {
  const UINTN bpp = BytesPerPixel();
  for (UINTN r = 0; r < 8; ++r) {
    if (Y + r >= rowLimit_) break;
    for (UINTN c = 0; c < 8; ++c) {
      if (X + c >= stride_) break;
      UINT32 rgb = Pixels[r * 8 + c];
      UINT8 *out = output_ + ((Y + r) * stride_ + X + c) * bpp;
      if (bpp == 4) {
        out[0] = (UINT8)rgb;
        out[1] = (UINT8)(rgb >> 8);
        out[2] = (UINT8)(rgb >> 16);
      } else {
        out[0] = (UINT8)(rgb >> 16);
        out[1] = (UINT8)(rgb >> 8);
        out[2] = (UINT8)rgb;
      }
    }
  }
}

bool JpegDecoder::JpegDecodeMcu(UINTN X, UINTN Y) {
  INT32 cb[64], cr[64];
  UINT32 pixels[64];
  if (lumaSampling_ == 0x11) {
    INT32 y[64];
    if (!JpegDecodeBlock(dc_[0], ac_[0], quant_[0], &predictor_[0], 128, y) ||
        !JpegDecodeBlock(dc_[1], ac_[1], quant_[1], &predictor_[1], 0, cb) ||
        !JpegDecodeBlock(dc_[1], ac_[1], quant_[1], &predictor_[2], 0, cr))
      return false;
    for (UINTN i = 0; i < 64; ++i) pixels[i] = YCbCrToRgb(y[i], cb[i], cr[i]);
    JpegStoreBlock(pixels, X, Y);
    return true;
  }
  INT32 y[4][64];
  for (auto &block : y)
    if (!JpegDecodeBlock(dc_[0], ac_[0], quant_[0], &predictor_[0], 128, block)) return false;
  if (!JpegDecodeBlock(dc_[1], ac_[1], quant_[1], &predictor_[1], 0, cb) ||
      !JpegDecodeBlock(dc_[1], ac_[1], quant_[1], &predictor_[2], 0, cr))
    return false;
  for (UINTN b = 0; b < 4; ++b) {
    for (UINTN row = 0; row < 8; ++row)
      for (UINTN col = 0; col < 8; ++col) {
        UINTN c = (row / 2) * 8 + col / 2 + kChromaOffset420[b];
        pixels[row * 8 + col] = YCbCrToRgb(y[b][row * 8 + col], cb[c], cr[c]);
      }
    JpegStoreBlock(pixels, X + (b % 2) * 8, Y + (b / 2) * 8);
  }
  return true;
}

// At the end of a restart interval: drop the partial byte, step over RSTn, reset the predictors.
bool JpegDecoder::Restart() {
  bitBuffer_ = 0;
  bitCount_ = 0;
  scanEnded_ = false;
  if (size_ - pos_ < 2 || data_[pos_] != 0xFF || data_[pos_ + 1] < kRst0 || data_[pos_ + 1] > kRst7) return false;
  pos_ += 2;
  predictor_[0] = predictor_[1] = predictor_[2] = 0;
  return true;
}

bool JpegDecoder::JpegDecodeMcus() {
  const UINTN mcuSize = lumaSampling_ == 0x22 ? 16 : 8;
  const UINTN rows = (height_ + mcuSize - 1) / mcuSize, columns = (width_ + mcuSize - 1) / mcuSize;
  UINTN untilRestart = restartInterval_;
  for (UINTN my = 0; my < rows; ++my)
    for (UINTN mx = 0; mx < columns; ++mx) {
      if (restartInterval_ && untilRestart == 0) {
        if (!Restart()) return false;
        untilRestart = restartInterval_;
      }
      if (!JpegDecodeMcu(mx * mcuSize, my * mcuSize)) return false;
      if (restartInterval_) --untilRestart;
    }
  return true;
}

bool JpegDecoder::JpegDecodeFrame(const UINT8 *Data, UINTN Size, UINT8 *Output, UINTN Stride, UINTN RowLimit) {
  if (!Output || !JpegParseMarkers(Data, Size)) return false;
  predictor_[0] = predictor_[1] = predictor_[2] = 0;
  pos_ = scanStart_;
  bitBuffer_ = 0;
  bitCount_ = 0;
  scanEnded_ = false;
  output_ = Output;
  stride_ = Stride;
  rowLimit_ = RowLimit;
  return JpegDecodeMcus();
}

}  // namespace vexo::toolkit
