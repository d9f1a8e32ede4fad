// MD5 (RFC 1321) for the firmware build's CHAP response.
#include "update/net/Md5Digest.h"

namespace vexo {
namespace {

// Computes a 16-byte MD5 digest in one call, with no state kept between calls. Md5Digest feeds
// whole 64-byte blocks straight from the input to Compress, then builds the padded end in a local
// buffer and compresses that too. Compress updates the four state words in place, so blocks must
// go through in message order. The tables give each of its 64 steps an added constant and a
// rotation.
constexpr UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr UINT8 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                              14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Bits must lie between 1 and 31, since a shift by 32 is undefined; kShift holds 4 to 23.
UINT32 RotateLeft(UINT32 Value, UINT8 Bits) { return (Value << Bits) | (Value >> (32 - Bits)); }

VOID Compress(UINT32 (&State)[4], const UINT8 *Block) {
  UINT32 m[16];
  for (UINTN i = 0; i < 16; ++i) {
    // Words are read low byte first whatever the alignment of Block: 01 02 03 04 becomes
    // 0x04030201.
    m[i] = (UINT32)Block[4 * i] | (UINT32)Block[4 * i + 1] << 8 | (UINT32)Block[4 * i + 2] << 16 |
           (UINT32)Block[4 * i + 3] << 24;
  }
  UINT32 a = State[0], b = State[1], c = State[2], d = State[3];
  for (UINTN i = 0; i < 64; ++i) {
    UINT32 f;
    UINTN g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round visits the 16 words in its own order. Here step 16 takes word 81 % 16 = 1 and
      // step 17 takes word 86 % 16 = 6.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The old d has to be saved before the shifts below overwrite it, as it becomes the next a.
    const UINT32 next = d;
    d = c;
    c = b;
    b = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = next;
  }
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
}

}  // namespace

BOOLEAN Md5Digest(const VOID *Data, UINT8 *Digest, UINTN Length) {
  UINT32 state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto *bytes = (const UINT8 *)Data;
  UINTN left = Length;
  for (; left >= 64; left -= 64, bytes += 64) Compress(state, bytes);
  // The tail, the 0x80 marker and the bit count, in one or two blocks.
  UINT8 tail[128] = {};
  for (UINTN i = 0; i < left; ++i) tail[i] = bytes[i];
  tail[left] = 0x80;
  // The marker and the 8-byte count need 9 bytes. With 55 bytes left they just fill one block;
  // with 56 a second is needed.
  const UINTN blocks = left < 56 ? 1 : 2;
  const UINT64 bits = (UINT64)Length * 8;
  // The bit count ends the last block, low byte first. A 3-byte message has 24 bits, so tail[56]
  // is 0x18.
  for (UINTN i = 0; i < 8; ++i) tail[blocks * 64 - 8 + i] = (UINT8)(bits >> (8 * i));
  for (UINTN i = 0; i < blocks; ++i) Compress(state, tail + 64 * i);
  for (UINTN i = 0; i < 16; ++i) Digest[i] = (UINT8)(state[i / 4] >> (8 * (i % 4)));
  // Writing through a volatile pointer keeps the compiler from dropping stores to a buffer that is
  // not read again.
  volatile UINT8 *wipe = tail;  // the tail may hold the CHAP secret
  for (UINTN i = 0; i < sizeof(tail); ++i) wipe[i] = 0;
  return TRUE;
}

}  // namespace vexo
