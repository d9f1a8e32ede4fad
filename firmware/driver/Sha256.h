// SHA-256 and HMAC-SHA256 for the firmware build's password hash.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo::firmware {

inline constexpr UINTN kSha256Bytes = 32;
inline constexpr UINTN kSha256BlockBytes = 64;

class Sha256 {
 public:
  Sha256() { Reset(); }
  VOID Reset();
  VOID Update(const UINT8 *Data, UINTN Size);
  VOID Final(UINT8 *Digest);  // 32 bytes; the object must be Reset before it is used again

 private:
  VOID Compress(const UINT8 *Block);
  UINT32 State[8];
  UINT8 Block[kSha256BlockBytes];
  UINTN Used;
  UINT64 TotalBytes;
};

// HMAC-SHA256 of the message parts with Key (any length).
VOID HmacSha256(const UINT8 *Key, UINTN KeySize, const UINT8 *Part1, UINTN Part1Size, const UINT8 *Part2,
                UINTN Part2Size, UINT8 *Mac);

}  // namespace vexo::firmware
