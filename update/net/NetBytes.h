// Network-order (big-endian) 16-bit fields of the wire formats the network client reads and
// writes.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

inline UINT16 ReadBigEndian16(const UINT8 *Bytes) { return (UINT16)((Bytes[0] << 8) | Bytes[1]); }
inline VOID WriteBigEndian16(UINT8 *Bytes, UINT16 Value) {
  Bytes[0] = (UINT8)(Value >> 8);
  Bytes[1] = (UINT8)Value;
}

}  // namespace vexo
