// SHA-256 as the Secure Hash Standard defines it, and HMAC over it.
#include "firmware/driver/Sha256.h"

namespace vexo::firmware {
namespace {

// Hashes a message given in pieces and builds HMAC on top of that. Update collects bytes in Block
// and calls Compress each time 64 are there; Final adds the padding and writes State out as the
// digest. Between calls Used stays below 64, which Final relies on when it appends the marker.
// HmacSha256 runs one Sha256 object through an inner and an outer hash, with a Reset between them.
constexpr UINT32 kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr UINT32 Rotr(UINT32 x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

VOID Sha256::Reset() {
  static constexpr UINT32 kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  for (int i = 0; i < 8; ++i) State[i] = kInitial[i];
  Used = 0;
  TotalBytes = 0;
}

VOID Sha256::Compress(const UINT8 *Data) {
  UINT32 w[64];
  for (int i = 0; i < 16; ++i) {
    // Words are read high byte first: 61 62 63 80 becomes 0x61626380.
    w[i] = (UINT32)Data[4 * i] << 24 | (UINT32)Data[4 * i + 1] << 16 | (UINT32)Data[4 * i + 2] << 8 | Data[4 * i + 3];
  }
  for (int i = 16; i < 64; ++i) {
    const UINT32 s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const UINT32 s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // Each added word depends on words up to 16 places back, so the schedule must be filled in
    // rising order.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  UINT32 a = State[0], b = State[1], c = State[2], d = State[3];
  UINT32 e = State[4], f = State[5], g = State[6], h = State[7];
  for (int i = 0; i < 64; ++i) {
    const UINT32 t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const UINT32 t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    // The order of these moves matters: e needs the old d, and each other variable must be passed
    // on before it is overwritten.
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  State[0] += a; State[1] += b; State[2] += c; State[3] += d;
  State[4] += e; State[5] += f; State[6] += g; State[7] += h;
}

VOID Sha256::Update(const UINT8 *Data, UINTN Size) {
  TotalBytes += Size;
  while (Size > 0) {
    // Takes what still fits in the block. With 60 bytes held and 10 coming, 4 complete the block
    // and the next pass stores 6. With Size 0 the loop is skipped and Data is not read, so it may
    // be null.
    const UINTN take = kSha256BlockBytes - Used < Size ? kSha256BlockBytes - Used : Size;
    for (UINTN i = 0; i < take; ++i) Block[Used + i] = Data[i];
    Used += take;
    Data += take;
    Size -= take;
    if (Used == kSha256BlockBytes) {
      Compress(Block);
      Used = 0;
    }
  }
}

VOID Sha256::Final(UINT8 *Digest) {
  const UINT64 bits = TotalBytes * 8;
  Block[Used++] = 0x80;
  // The length needs the last 8 bytes. After 55 message bytes the marker brings Used to 56 and it
  // still fits; after 56 it is 57, so this block is zero-filled and the length goes into another.
  if (Used > kSha256BlockBytes - 8) {
    while (Used < kSha256BlockBytes) Block[Used++] = 0;
    Compress(Block);
    Used = 0;
  }
  while (Used < kSha256BlockBytes - 8) Block[Used++] = 0;
  for (int i = 7; i >= 0; --i) Block[Used++] = (UINT8)(bits >> (8 * i));
  // Used is left at 64 here, which is why the object needs a Reset before more data.
  Compress(Block);
  for (int i = 0; i < 8; ++i) {
    Digest[4 * i] = (UINT8)(State[i] >> 24);
    Digest[4 * i + 1] = (UINT8)(State[i] >> 16);
    Digest[4 * i + 2] = (UINT8)(State[i] >> 8);
    Digest[4 * i + 3] = (UINT8)State[i];
  }
}

VOID HmacSha256(const UINT8 *Key, UINTN KeySize, const UINT8 *Part1, UINTN Part1Size, const UINT8 *Part2,
                UINTN Part2Size, UINT8 *Mac) {
  UINT8 key[kSha256BlockBytes] = {};
  Sha256 hash;
  // A key of exactly 64 bytes is used as it stands. A longer one is replaced by its 32-byte
  // digest, and the rest of key stays zero.
  if (KeySize > kSha256BlockBytes) {
    hash.Update(Key, KeySize);
    hash.Final(key);
    hash.Reset();
  } else {
    for (UINTN i = 0; i < KeySize; ++i) key[i] = Key[i];
  }
  UINT8 pad[kSha256BlockBytes];
  for (UINTN i = 0; i < kSha256BlockBytes; ++i) pad[i] = key[i] ^ 0x36;
  hash.Update(pad, sizeof(pad));
  hash.Update(Part1, Part1Size);
  hash.Update(Part2, Part2Size);
  UINT8 inner[kSha256Bytes];
  hash.Final(inner);
  hash.Reset();
  // The outer pad is made from key again and not from the inner pad, so key must stay unchanged
  // until here.
  for (UINTN i = 0; i < kSha256BlockBytes; ++i) pad[i] = key[i] ^ 0x5c;
  hash.Update(pad, sizeof(pad));
  hash.Update(inner, sizeof(inner));
  // Mac is written last, after both parts were read, so it may be the same buffer as Part1 or
  // Part2.
  hash.Final(Mac);
  volatile UINT8 *wipe = key;
  for (UINTN i = 0; i < sizeof(key); ++i) wipe[i] = 0;
}

}  // namespace vexo::firmware
