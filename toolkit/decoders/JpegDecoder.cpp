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

constexpr UINT16 Be16(const UINT8 *p) { return (UINT16)((p[0] << 8) | p[1]); }

// Arithmetic of the inverse transform: 32-bit wrapping sums and products, each product shifted
// right by 14 with rounding (a corrupt file wraps instead of overflowing).
inline UINT32 U(INT32 v) { return (UINT32)v; }
inline INT32 Mul(UINT32 a, UINT32 k) { return (INT32)(a * k + 8192u) >> 14; }
inline INT32 Half(UINT32 v) { return (INT32)(v + 1u) >> 1; }

// The 8-point pass: s0 ... s7 at the stride, results written back in place.
inline void Idct8(INT32 *p, UINTN st) {
  const UINT32 s0 = U(p[0]), s1 = U(p[st]), s2 = U(p[2 * st]), s3 = U(p[3 * st]);
  const UINT32 s4 = U(p[4 * st]), s5 = U(p[5 * st]), s6 = U(p[6 * st]), s7 = U(p[7 * st]);
  const UINT32 e = U(Mul(s7 + s5 + s1 + s3, 11585));
  const UINT32 f = U(Mul(s1 + s3 + e, 8867));
  const UINT32 g = U(Mul(s3 + s5, 11585));
  const UINT32 a = U(Mul(s4, 11585));
  const UINT32 h = U(Mul(s0, 11585));
  const UINT32 l = a + h;
  const UINT32 m = U(Mul(s6 + s2, 11585));
  const UINT32 o = U(Mul(s2 + m, 8867));
  const UINT32 r = U(Mul(s1 + g + f, 8352));
  p[0] = Half(l + o + r);
  p[7 * st] = Half(l + o - r);
  const UINT32 e2 = U(Mul(s1 + s3 - e, 21407));
  const UINT32 h2 = h - a;
  const UINT32 b = U(Mul(s2 - m, 21407));
  const UINT32 t = U(Mul(s1 + e2 - g, 9852));
  p[st] = Half(h2 + b + t);
  p[6 * st] = Half(h2 + b - t);
  const UINT32 e3 = U(Mul(s1 - g - e2, 14745));
  p[2 * st] = Half(h2 + e3 - b);
  p[5 * st] = Half(h2 - b - e3);
  const UINT32 d = U(Mul(s1 + g - f, 41990));
  p[3 * st] = Half(l + d - o);
  p[4 * st] = Half(l - o - d);
}

// What the pass makes of s0 alone: all eight outputs equal.
inline INT32 IdctDcOnly(INT32 s0) { return Half(U(Mul(U(s0), 11585))); }

// Samples are held to this range before colour conversion, so its products stay in 32 bits;
// a real picture's samples lie far inside it.
constexpr INT32 kSampleLimit = 4096;
inline INT32 ClampSample(INT32 v) { return v < -kSampleLimit ? -kSampleLimit : v >= kSampleLimit ? kSampleLimit - 1 : v; }

// Four 32-bit lanes (a GCC and Clang vector type): the colour conversion of a block row runs
// four pixels at a time, in SSE2 on x64, without intrinsics.
typedef INT32 Lanes __attribute__((vector_size(16)));

inline Lanes LoadLanes(const INT32 *p) {
  Lanes v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// To 0..255 lane by lane with shifts and masks: below 0 becomes 0, above 255 all ones, then 255.
inline Lanes Clamp255(Lanes v) {
  v &= ~(v >> 31);
  return (v | ((255 - v) >> 31)) & 255;
}

// The chroma parts of R, G and B: (Y x 16384 + term) >> 14 is Y + (term >> 14), rounded.
struct ChromaTerms {
  INT32 r, g, b;
};
inline ChromaTerms ChromaOf(INT32 cb, INT32 cr) {
  return {(cr * 23400 + 8192) >> 14, (-cb * 5638 - cr * 11700 + 8192) >> 14,
          (((cb * 5638) >> 3) + cb * 28190 + 8192) >> 14};
}
// Four pixels from their luma and chroma terms: R << 16 | G << 8 | B each.
inline Lanes Compose(Lanes y, Lanes r, Lanes g, Lanes b) {
  return Clamp255(y + r) << 16 | Clamp255(y + g) << 8 | Clamp255(y + b);
}

// The chroma terms of eight pixels, kept as three arrays so a row converts in vector registers.
struct ChromaRow {
  INT32 r[8], g[8], b[8];
};

inline ChromaRow ChromaRowOf(const INT32 *cb, const INT32 *cr) {
  ChromaRow t;
  for (UINTN i = 0; i < 8; ++i) {
    const ChromaTerms c = ChromaOf(cb[i], cr[i]);
    t.r[i] = c.r;
    t.g[i] = c.g;
    t.b[i] = c.b;
  }
  return t;
}

// Four samples of a row (from First), each doubled across two pixels.
inline ChromaRow Doubled(const ChromaRow &t, UINTN First) {
  ChromaRow d;
  for (UINTN i = 0; i < 8; ++i) {
    d.r[i] = t.r[First + i / 2];
    d.g[i] = t.g[First + i / 2];
    d.b[i] = t.b[First + i / 2];
  }
  return d;
}

// Converts eight pixels of one block row and stores the first Count: B, G, R, Reserved (the
// buffer was cleared, so Reserved is 0) or R, G, B.
template <UINTN Bpp>
inline void StoreRun(UINT8 *out, const INT32 *y, const ChromaRow &c, UINTN Count) {
  UINT32 px[8];
  for (UINTN i = 0; i < 8; i += 4) {
    const Lanes rgb = Compose(LoadLanes(y + i), LoadLanes(c.r + i), LoadLanes(c.g + i), LoadLanes(c.b + i));
    std::memcpy(px + i, &rgb, sizeof(rgb));
  }
  if constexpr (Bpp == 4) {
    if (Count == 8) {
      std::memcpy(out, px, sizeof(px));
    } else {
      std::memcpy(out, px, Count * 4);
    }
  } else {
    for (UINTN i = 0; i < Count; ++i) {
      out[3 * i] = (UINT8)(px[i] >> 16);
      out[3 * i + 1] = (UINT8)(px[i] >> 8);
      out[3 * i + 2] = (UINT8)px[i];
    }
  }
}

}  // namespace

UINT32 YCbCrToRgb(INT32 Y, INT32 Cb, INT32 Cr) {
  const ChromaTerms c = ChromaOf(ClampSample(Cb), ClampSample(Cr));
  const Lanes y = {ClampSample(Y)}, r = {c.r}, g = {c.g}, b = {c.b};
  return (UINT32)Compose(y, r, g, b)[0];
}

void JpegIdct1D(INT32 *Data, UINTN Stride) { Idct8(Data, Stride); }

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
  // Coefficients decoded whole from one lookup (end of block and runs of 16 zeros excluded).
  Table->CoefficientBits.fill(0);
  for (UINT32 at = 0; at < (1u << bits); ++at) {
    const UINT32 length = Table->LookupLength[at], symbol = Table->LookupSymbol[at], size = symbol & 0xF;
    if (length == 0 || size == 0 || length + size > bits) continue;
    const INT32 extra = (INT32)((at >> (bits - length - size)) & ((1u << size) - 1));
    Table->CoefficientBits[at] = (UINT8)(length + size);
    Table->CoefficientRun[at] = (UINT8)(symbol >> 4);
    Table->CoefficientValue[at] = (INT16)(extra < (1 << (size - 1)) ? extra - (1 << size) + 1 : extra);
  }
  Table->Loaded = true;
  return true;
}

bool JpegDecoder::ParseFrameHeader(const UINT8 *s, UINTN len) {
  // Three components are required: a greyscale frame has no chroma to convert from.
  if (len < 17 || s[2] != 8 || s[7] != 3) return false;
  height_ = Be16(s + 3);
  width_ = Be16(s + 5);
  if (width_ == 0 || height_ == 0) return false;
  for (UINTN i = 0; i < 3; ++i) {
    const UINT8 *c = s + 8 + 3 * i;
    if (c[2] >= kTableSlots) return false;
    for (UINTN j = 0; j < i; ++j)
      if (components_[j].Id == c[0]) return false;  // scan components are found by id
    components_[i].Id = c[0];
    components_[i].Sampling = c[1];
    components_[i].QuantTable = c[2];
  }
  haveFrame_ = true;
  return true;
}

bool JpegDecoder::ParseScanHeader(const UINT8 *s, UINTN len) {
  // One interleaved scan of the three components in frame order, all 64 coefficients at once.
  if (!haveFrame_ || len != 12 || s[2] != 3) return false;
  for (UINTN i = 0; i < 3; ++i) {
    const UINT8 id = s[3 + 2 * i], tables = s[4 + 2 * i];
    if (id != components_[i].Id || (tables >> 4) >= kTableSlots || (tables & 0xF) >= kTableSlots) return false;
    components_[i].DcTable = tables >> 4;
    components_[i].AcTable = tables & 0xF;
  }
  if (s[9] != 0 || s[10] != 63 || s[11] != 0) return false;
  haveScan_ = true;
  return true;
}

bool JpegDecoder::ParseQuantTables(const UINT8 *s, UINTN len) {
  // One segment may carry several tables, each an id byte and 64 values in zig-zag order.
  for (UINTN at = 2; at < len;) {
    if (len - at < 65) return false;
    UINT8 id = s[at];
    if (id >> 4) return false;  // 16-bit tables are not baseline
    if (id >= kTableSlots) return false;
    for (UINTN i = 0; i < 64; ++i) quant_[id][kZigZag[i]] = s[at + 1 + i];
    quantLoaded_[id] = true;
    at += 65;
  }
  return true;
}

bool JpegDecoder::ParseHuffmanTables(const UINT8 *s, UINTN len) {
  // One segment may carry several tables, each a class/id byte, 16 counts and the symbols.
  for (UINTN at = 2; at < len;) {
    if (len - at < 17) return false;
    const UINT8 tableClass = s[at] >> 4, slot = s[at] & 0xF;
    if (tableClass > 1 || slot >= kTableSlots) return false;
    const UINT8 *counts = s + at + 1;
    UINTN total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (total > 256 || len - at - 17 < total) return false;
    JpegHuffmanTable *table = tableClass == 0 ? &dc_[slot] : &ac_[slot];
    if (!JpegBuildHuffmanTable(counts, s + at + 17, table)) return false;
    at += 17 + total;
  }
  return true;
}

// Every table the frame and the scan name has been defined.
bool JpegDecoder::TablesPresent() const {
  for (const JpegComponent &c : components_)
    if (!quantLoaded_[c.QuantTable] || !dc_[c.DcTable].Loaded || !ac_[c.AcTable].Loaded) return false;
  return true;
}

// Forgets the last file in place (a fresh decoder on the stack would take some 20 KB of it).
void JpegDecoder::Reset() {
  width_ = height_ = 0;
  for (JpegComponent &c : components_) c = JpegComponent{};
  restartInterval_ = 0;
  haveFrame_ = haveScan_ = haveJfif_ = false;
  for (UINTN i = 0; i < kTableSlots; ++i) {
    quantLoaded_[i] = false;
    dc_[i].Loaded = false;
    ac_[i].Loaded = false;
  }
  data_ = nullptr;
  size_ = scanStart_ = pos_ = 0;
  bitBuffer_ = 0;
  bitCount_ = 0;
  scanEnded_ = false;
  predictor_[0] = predictor_[1] = predictor_[2] = 0;
  output_ = nullptr;
  stride_ = rowLimit_ = 0;
}

bool JpegDecoder::JpegParseMarkers(const UINT8 *Data, UINTN Size) {
  Reset();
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
        if (!ParseScanHeader(seg, len)) return false;
        scanStart_ = pos + 2 + len;
        break;
      default: break;  // APPn, COM and other segments are passed over
    }
    pos += 2 + len;
    if (m == kSos) break;
  }
  if (!haveFrame_ || !haveScan_ || !TablesPresent()) return false;
  if (!blit && !haveJfif_) return false;
  // Sampling the decoder cannot reproduce is refused, not drawn black.
  const UINT8 lumaSampling = components_[0].Sampling;
  if (components_[1].Sampling != 0x11 || components_[2].Sampling != 0x11) return false;
  if (lumaSampling != 0x11 && lumaSampling != 0x22) return false;
  // Each block takes at least two bits (a DC code and an end of block), so a frame larger than
  // its scan data could hold is refused before any buffer is sized for it.
  UINT64 blocks = lumaSampling == 0x22 ? (UINT64)((width_ + 15) / 16) * ((height_ + 15) / 16) * 6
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
  while (bitCount_ <= 56 && !scanEnded_) {
    UINT8 b = 0;
    if (pos_ < size_ && data_[pos_] != 0xFF) {
      b = data_[pos_++];  // the common case: a plain data byte
    } else if (!NextByte(&b)) {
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

// Decodes one block of the component, dequantises it into natural order and transforms it
// (rows, then columns); luma is shifted up by 128, chroma stays centred on 0.
bool JpegDecoder::JpegDecodeBlock(UINTN Component, INT32 LevelShift, INT32 *Out) {
  const JpegComponent &c = components_[Component];
  const JpegHuffmanTable &dcTable = dc_[c.DcTable], &acTable = ac_[c.AcTable];
  const UINT16 *quant = quant_[c.QuantTable];
  UINT32 symbol = 0;
  INT32 extra = 0;
  auto valueOf = [&](UINT32 n, INT32 *v) {
    if (!ReadBits(n, &extra)) return false;
    *v = (n && extra < (1 << (n - 1))) ? extra - (1 << n) + 1 : extra;
    return true;
  };
  for (UINTN i = 0; i < 64; i += 4) Out[i] = Out[i + 1] = Out[i + 2] = Out[i + 3] = 0;
  if (!JpegDecodeSymbol(dcTable, &symbol)) return false;
  INT32 dc = 0;
  if (!valueOf(symbol & 0xF, &dc)) return false;
  // Which rows hold coefficients besides their first column.
  UINT32 rowsWithAc = 0;
  for (UINTN k = 1; k <= 63;) {
    INT32 v = 0;
    if (bitCount_ < 16) FillBits();
    const UINT32 peek = (UINT32)(bitBuffer_ >> (64 - JpegHuffmanTable::kLookupBits));
    const UINT32 whole = acTable.CoefficientBits[peek];
    if (whole != 0 && whole <= bitCount_) {
      k += acTable.CoefficientRun[peek];
      v = acTable.CoefficientValue[peek];
      bitBuffer_ <<= whole;
      bitCount_ -= whole;
    } else {
      if (!JpegDecodeSymbol(acTable, &symbol)) return false;
      if (symbol == 0) break;
      k += symbol >> 4;
      if (!valueOf(symbol & 0xF, &v)) return false;
    }
    if (k > 63) return false;  // a run past the end of the block
    const UINTN at = kZigZag[k];
    Out[at] = v * quant[at];  // |v| < 2^15 and the table values are bytes: no overflow
    if (at & 7) rowsWithAc |= 1u << (at >> 3);
    ++k;
  }
  predictor_[Component] = (INT32)(U(predictor_[Component]) + U(dc));
  Out[0] = (INT32)(U(predictor_[Component]) * quant[0]);

  // Rows first; a row with only its first coefficient comes out flat, an empty row stays 0.
  for (UINTN row = 0; row < 8; ++row) {
    INT32 *p = Out + row * 8;
    if (rowsWithAc & (1u << row)) {
      Idct8(p, 1);
    } else if (p[0] != 0) {
      const INT32 flat = IdctDcOnly(p[0]);
      for (UINTN i = 0; i < 8; ++i) p[i] = flat;
    }
  }
  for (UINTN col = 0; col < 8; ++col) Idct8(Out + col, 8);
  for (UINTN i = 0; i < 64; ++i) Out[i] = ClampSample((INT32)(U(Out[i]) + U(LevelShift)));
  return true;
}

template <UINTN Bpp>
void JpegDecoder::StoreMcu444(const INT32 *Y, const INT32 *Cb, const INT32 *Cr, UINTN X, UINTN Top) {
  if (X >= stride_ || Top >= rowLimit_) return;
  const UINTN width = stride_ - X < 8 ? stride_ - X : 8;
  const UINTN height = rowLimit_ - Top < 8 ? rowLimit_ - Top : 8;
  for (UINTN r = 0; r < height; ++r)
    StoreRun<Bpp>(output_ + ((Top + r) * stride_ + X) * Bpp, Y + r * 8, ChromaRowOf(Cb + r * 8, Cr + r * 8), width);
}

// Luma pixel (row, column) of the 16 x 16 MCU takes chroma sample (row / 2) x 8 + column / 2.
template <UINTN Bpp>
void JpegDecoder::StoreMcu420(const INT32 (*Y)[64], const INT32 *Cb, const INT32 *Cr, UINTN X, UINTN Top) {
  if (X >= stride_ || Top >= rowLimit_) return;
  const UINTN width = stride_ - X < 16 ? stride_ - X : 16;
  const UINTN height = rowLimit_ - Top < 16 ? rowLimit_ - Top : 16;
  const UINTN rightWidth = width > 8 ? width - 8 : 0, leftWidth = width - rightWidth;
  for (UINTN r = 0; r < height; r += 2) {
    // One chroma row serves two luma rows, each sample doubled across two pixels.
    const ChromaRow chroma = ChromaRowOf(Cb + (r / 2) * 8, Cr + (r / 2) * 8);
    const ChromaRow wide[2] = {Doubled(chroma, 0), Doubled(chroma, 4)};
    for (UINTN row = r; row < r + 2 && row < height; ++row) {
      UINT8 *out = output_ + ((Top + row) * stride_ + X) * Bpp;
      const INT32 *left = Y[(row / 8) * 2] + (row % 8) * 8, *right = Y[(row / 8) * 2 + 1] + (row % 8) * 8;
      StoreRun<Bpp>(out, left, wide[0], leftWidth);
      if (rightWidth) StoreRun<Bpp>(out + 8 * Bpp, right, wide[1], rightWidth);
    }
  }
}

bool JpegDecoder::JpegDecodeMcu(UINTN X, UINTN Y) {
  INT32 cb[64], cr[64];
  const bool blit = build_ == JpegBuild::BlitBuffer;
  if (components_[0].Sampling == 0x11) {
    INT32 y[64];
    if (!JpegDecodeBlock(0, 128, y) || !JpegDecodeBlock(1, 0, cb) || !JpegDecodeBlock(2, 0, cr)) return false;
    blit ? StoreMcu444<4>(y, cb, cr, X, Y) : StoreMcu444<3>(y, cb, cr, X, Y);
    return true;
  }
  // Four luma blocks (top-left, top-right, bottom-left, bottom-right), then Cb and Cr.
  INT32 y[4][64];
  for (auto &block : y)
    if (!JpegDecodeBlock(0, 128, block)) return false;
  if (!JpegDecodeBlock(1, 0, cb) || !JpegDecodeBlock(2, 0, cr)) return false;
  blit ? StoreMcu420<4>(y, cb, cr, X, Y) : StoreMcu420<3>(y, cb, cr, X, Y);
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
  const UINTN mcuSize = components_[0].Sampling == 0x22 ? 16 : 8;
  const UINTN rows = (height_ + mcuSize - 1) / mcuSize, columns = (width_ + mcuSize - 1) / mcuSize;
  UINTN untilRestart = restartInterval_;
  for (UINTN my = 0; my < rows; ++my) {
    for (UINTN mx = 0; mx < columns; ++mx) {
      if (restartInterval_ && untilRestart == 0) {
        if (!Restart()) return false;
        untilRestart = restartInterval_;
      }
      if (!JpegDecodeMcu(mx * mcuSize, my * mcuSize)) return false;
      if (restartInterval_) --untilRestart;
    }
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
