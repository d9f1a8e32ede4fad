// Raw DEFLATE decoding: stored, fixed and dynamic Huffman blocks, canonical codes decoded a bit
// at a time. Every read is checked against the end of the source and every write and
// back-reference against the destination.
#include "update/zip/RawInflate.h"

namespace vexo {
namespace {

// Decodes a raw DEFLATE stream into a caller's buffer of fixed size. RawInflate reads each block's
// header and hands the block to Stored, Fixed or Dynamic; the last two prepare Huffman tables and
// share Codes for the data. An Inflater carries the positions in both buffers across blocks, so a
// back-reference may reach into earlier ones. Running out of source sets its Broken flag, which
// has to be checked before a value from Bits is relied on.
constexpr int kMaxBits = 15;
constexpr int kMaxLitLen = 286;
constexpr int kMaxDist = 30;
constexpr int kFixedLitLen = 288;

// Count holds the number of codes of each length, with unused symbols under 0. Symbol lists the
// used symbols by length, then by value; the codes themselves are not stored, since Decode derives
// them from the counts.
struct Huffman {
  UINT16 Count[kMaxBits + 1];
  UINT16 Symbol[kFixedLitLen];
};

struct Inflater {
  const UINT8 *Source;
  UINTN SourceSize;
  UINTN SourcePos;
  UINT32 BitBuffer;
  int BitCount;
  UINT8 *Destination;
  UINTN DestinationSize;
  UINTN DestinationPos;
  bool Broken;  // read past the source
};

// Takes bits from the low end and loads a byte only when short of bits, so fewer than 8 stay
// buffered. With 3 buffered and 5 needed, one byte is loaded and 6 remain. The 0 returned at the
// end of the source is also a valid value; only Broken tells them apart.
UINT32 Bits(Inflater &s, int need) {
  UINT32 value = s.BitBuffer;
  while (s.BitCount < need) {
    if (s.SourcePos >= s.SourceSize) {
      s.Broken = true;
      return 0;
    }
    value |= (UINT32)s.Source[s.SourcePos++] << s.BitCount;
    s.BitCount += 8;
  }
  s.BitBuffer = value >> need;
  s.BitCount -= need;
  return value & ((1u << need) - 1);
}

// Builds the canonical code from the lengths; < 0: over-subscribed, > 0: incomplete.
int Build(Huffman &h, const UINT8 *Lengths, int Count) {
  for (int len = 0; len <= kMaxBits; ++len) h.Count[len] = 0;
  for (int i = 0; i < Count; ++i) h.Count[Lengths[i]]++;
  // A code with no symbols counts as complete, which lets a block without back-references omit its
  // distance codes. Decode finds no symbol in such a table and returns -1.
  if (h.Count[0] == Count) return 0;
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    // Free codes double with each extra bit, less those used. Lengths 1, 2, 2 leave 2 - 1 = 1,
    // then 2 - 2 = 0, a complete code.
    left <<= 1;
    left -= h.Count[len];
    if (left < 0) return left;
  }
  UINT16 offsets[kMaxBits + 1];
  offsets[1] = 0;
  // Each length's symbols start where the shorter ones end. Lengths 2, 1, 2 for symbols 0, 1, 2
  // give the order 1, 0, 2.
  for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = offsets[len] + h.Count[len];
  for (int i = 0; i < Count; ++i) {
    if (Lengths[i] != 0) h.Symbol[offsets[Lengths[i]]++] = (UINT16)i;
  }
  return left;
}

// The next symbol, or -1 when the code runs out or the source ends.
int Decode(Inflater &s, const Huffman &h) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    code |= (int)Bits(s, 1);
    if (s.Broken) return -1;
    const int count = h.Count[len];
    // Here first is the lowest code of this length and index its place in Symbol. With the order
    // 1, 0, 2 above, bits 1 then 0 miss at length 1, then give code 2 with first 2 and index 1, so
    // symbol 0.
    if (code - count < first) return h.Symbol[index + (code - first)];
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return -1;
}

// Base and extra-bit tables are indexed together. Symbol 266 is index 9: base 13 plus one extra
// bit, so length 13 or 14.
constexpr UINT16 kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr UINT8 kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr UINT16 kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr UINT8 kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

EFI_STATUS Codes(Inflater &s, const Huffman &LitLen, const Huffman &Dist) {
  for (;;) {
    int symbol = Decode(s, LitLen);
    if (symbol < 0) return EFI_VOLUME_CORRUPTED;
    if (symbol < 256) {
      if (s.DestinationPos >= s.DestinationSize) return EFI_BUFFER_TOO_SMALL;
      s.Destination[s.DestinationPos++] = (UINT8)symbol;
      continue;
    }
    if (symbol == 256) return EFI_SUCCESS;
    symbol -= 257;
    // The fixed code also has symbols 286 and 287, which would index past the 29 lengths.
    if (symbol >= 29) return EFI_VOLUME_CORRUPTED;
    UINTN length = kLengthBase[symbol] + Bits(s, kLengthExtra[symbol]);
    const int distSymbol = Decode(s, Dist);
    if (distSymbol < 0 || distSymbol >= 30) return EFI_VOLUME_CORRUPTED;
    const UINTN distance = kDistBase[distSymbol] + Bits(s, kDistExtra[distSymbol]);
    // One check covers the extra bits of both length and distance, and keeps the copy from
    // starting before the output.
    if (s.Broken || distance > s.DestinationPos) return EFI_VOLUME_CORRUPTED;
    for (; length > 0; --length) {
      if (s.DestinationPos >= s.DestinationSize) return EFI_BUFFER_TOO_SMALL;
      // Copying byte by byte matters when the ranges overlap: distance 1 with length 5 repeats the
      // last byte five times.
      s.Destination[s.DestinationPos] = s.Destination[s.DestinationPos - distance];
      ++s.DestinationPos;
    }
  }
}

EFI_STATUS Stored(Inflater &s) {
  // Bits never holds a whole unread byte, so dropping the buffer skips just the padding and
  // SourcePos is already at the length field.
  s.BitBuffer = 0;
  s.BitCount = 0;
  if (s.SourceSize - s.SourcePos < 4) return EFI_VOLUME_CORRUPTED;
  const UINT8 *head = s.Source + s.SourcePos;
  const UINTN length = head[0] | ((UINTN)head[1] << 8);
  // The second field must be the complement of the first: length 0x0005 goes with 0xFFFA.
  if ((UINTN)(head[2] | (head[3] << 8)) != (~length & 0xFFFF)) return EFI_VOLUME_CORRUPTED;
  s.SourcePos += 4;
  if (s.SourceSize - s.SourcePos < length) return EFI_VOLUME_CORRUPTED;
  for (UINTN i = 0; i < length; ++i) {
    if (s.DestinationPos >= s.DestinationSize) return EFI_BUFFER_TOO_SMALL;
    s.Destination[s.DestinationPos++] = s.Source[s.SourcePos++];
  }
  return EFI_SUCCESS;
}

EFI_STATUS Fixed(Inflater &s) {
  static Huffman litLen, dist;
  static bool built = false;
  if (!built) {
    UINT8 lengths[kFixedLitLen];
    int i = 0;
    for (; i < 144; ++i) lengths[i] = 8;
    for (; i < 256; ++i) lengths[i] = 9;
    for (; i < 280; ++i) lengths[i] = 7;
    for (; i < kFixedLitLen; ++i) lengths[i] = 8;
    Build(litLen, lengths, kFixedLitLen);
    for (i = 0; i < kMaxDist; ++i) lengths[i] = 5;
    // Thirty 5-bit codes leave two unused, so Build reports an incomplete code and its result is
    // ignored; Decode returns -1 for those two.
    Build(dist, lengths, kMaxDist);
    built = true;
  }
  return Codes(s, litLen, dist);
}

EFI_STATUS Dynamic(Inflater &s) {
  static constexpr UINT8 kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  const int litLenCount = (int)Bits(s, 5) + 257;
  const int distCount = (int)Bits(s, 5) + 1;
  const int codeCount = (int)Bits(s, 4) + 4;
  // These limits also keep both sets of lengths within the 316-entry array below.
  if (s.Broken || litLenCount > kMaxLitLen || distCount > kMaxDist) return EFI_VOLUME_CORRUPTED;
  UINT8 lengths[kMaxLitLen + kMaxDist] = {};
  // Lengths not sent stay 0. Build copies what it needs into lencode, so the loop below can reuse
  // the array from index 0.
  for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = (UINT8)Bits(s, 3);
  if (s.Broken) return EFI_VOLUME_CORRUPTED;
  Huffman lencode, litLen, dist;
  if (Build(lencode, lengths, 19) != 0) return EFI_VOLUME_CORRUPTED;
  int index = 0;
  // Both sets of lengths are read as one run, so a repeat may cross from the literal lengths into
  // the distance lengths.
  while (index < litLenCount + distCount) {
    int symbol = Decode(s, lencode);
    if (symbol < 0) return EFI_VOLUME_CORRUPTED;
    if (symbol < 16) {
      lengths[index++] = (UINT8)symbol;
      continue;
    }
    UINT8 value = 0;
    int repeat;
    if (symbol == 16) {
      if (index == 0) return EFI_VOLUME_CORRUPTED;
      value = lengths[index - 1];
      repeat = 3 + (int)Bits(s, 2);
    } else if (symbol == 17) {
      repeat = 3 + (int)Bits(s, 3);
    } else {
      repeat = 11 + (int)Bits(s, 7);
    }
    if (s.Broken || index + repeat > litLenCount + distCount) return EFI_VOLUME_CORRUPTED;
    while (repeat-- > 0) lengths[index++] = value;
  }
  // Without a code for symbol 256 the block could never end normally.
  if (lengths[256] == 0) return EFI_VOLUME_CORRUPTED;
  int left = Build(litLen, lengths, litLenCount);
  // An incomplete code is accepted only when it has exactly one symbol in use.
  if (left < 0 || (left > 0 && litLenCount - litLen.Count[0] != 1)) return EFI_VOLUME_CORRUPTED;
  left = Build(dist, lengths + litLenCount, distCount);
  if (left < 0 || (left > 0 && distCount - dist.Count[0] != 1)) return EFI_VOLUME_CORRUPTED;
  return Codes(s, litLen, dist);
}

}  // namespace

// Produced receives the number of bytes written even when decoding fails part way. Source bytes
// after the last block are not looked at, and a null buffer is accepted if its size is 0.
EFI_STATUS RawInflate(UINT8 *Destination, UINTN DestinationSize, const UINT8 *Source, UINTN SourceSize,
                      UINTN *Produced) {
  if (Produced == nullptr) return EFI_INVALID_PARAMETER;
  *Produced = 0;
  if ((Destination == nullptr && DestinationSize != 0) || (Source == nullptr && SourceSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  Inflater s = {Source, SourceSize, 0, 0, 0, Destination, DestinationSize, 0, false};
  EFI_STATUS status = EFI_SUCCESS;
  UINT32 last = 0;
  do {
    last = Bits(s, 1);
    const UINT32 type = Bits(s, 2);
    if (s.Broken) {
      status = EFI_VOLUME_CORRUPTED;
      break;
    }
    if (type == 0) {
      status = Stored(s);
    } else if (type == 1) {
      status = Fixed(s);
    } else if (type == 2) {
      status = Dynamic(s);
    } else {
      status = EFI_VOLUME_CORRUPTED;
    }
    if (s.Broken && status == EFI_SUCCESS) status = EFI_VOLUME_CORRUPTED;
  } while (status == EFI_SUCCESS && last == 0);
  *Produced = s.DestinationPos;
  return status;
}

}  // namespace vexo
