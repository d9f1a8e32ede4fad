// Byte-buffer helpers shared by the firmware writers.
#pragma once

#include <uefi/BaseTypes.h>

#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace vexo::fwbuild {

using Bytes = std::vector<UINT8>;
using ByteSpan = std::span<const UINT8>;

// Divides instead of masking, so the alignment need not be a power of two. 0x1234 at 0x1000 gives
// 0x2000, and an exact multiple stays as it is.
constexpr UINT64 AlignUp(UINT64 value, UINT64 alignment) {
  return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

inline void Append(Bytes &out, ByteSpan data) { out.insert(out.end(), data.begin(), data.end()); }

template <class T>
void AppendValue(Bytes &out, const T &value) {
  static_assert(std::is_trivially_copyable_v<T>);
  const UINT8 *p = reinterpret_cast<const UINT8 *>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

// Pads with Fill until the size is a multiple of Alignment.
inline void PadTo(Bytes &out, UINT64 alignment, UINT8 fill = 0) {
  out.resize(AlignUp(out.size(), alignment), fill);
}

// Overwrites bytes already in the buffer and does not grow it: offset + sizeof(T) must be within
// out.size(). The memcpy allows for an unaligned offset.
template <class T>
void StoreValue(Bytes &out, UINTN offset, const T &value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(out.data() + offset, &value, sizeof(T));
}

// Stores the low byte first and drops bits 24 and up, so size must be below 2^24.
inline void StoreSize24(UINT8 field[3], UINT32 size) {
  field[0] = (UINT8)size;
  field[1] = (UINT8)(size >> 8);
  field[2] = (UINT8)(size >> 16);
}

inline UINT8 Sum8(ByteSpan data) {
  UINT8 sum = 0;
  for (UINT8 b : data) sum = (UINT8)(sum + b);
  return sum;
}

}  // namespace vexo::fwbuild
