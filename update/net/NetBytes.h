// Network-order (big-endian) 16- and 32-bit fields of the wire formats the network client reads and
// writes.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

inline UINT16 ReadBigEndian16(const UINT8 *Bytes) { return (UINT16)((Bytes[0] << 8) | Bytes[1]); }
inline VOID WriteBigEndian16(UINT8 *Bytes, UINT16 Value) {
  Bytes[0] = (UINT8)(Value >> 8);
  Bytes[1] = (UINT8)Value;
}

inline UINT32 ReadBigEndian32(const UINT8 *Bytes) {
  return (UINT32)ReadBigEndian16(Bytes) << 16 | ReadBigEndian16(Bytes + 2);
}
inline VOID WriteBigEndian32(UINT8 *Bytes, UINT32 Value) {
  WriteBigEndian16(Bytes, (UINT16)(Value >> 16));
  WriteBigEndian16(Bytes + 2, (UINT16)Value);
}

}  // namespace vexo
