// The colours of the text colour sequences: codes 30 to 45 in order; any other code takes the
// first colour.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

inline constexpr UINT32 kEscColorFirstCode = 30;
inline constexpr UINT32 kEscColorTable[] = {
    0xFF000000,  // 30
    0xFFFF0037,  // 31
    0xFF178918,  // 32
    0xFFFFF100,  // 33
    0xFF5BEBE5,  // 34
    0xFFF421CC,  // 35
    0xFF08E0E0,  // 36
    0xFF9E9E9E,  // 37
    0xFF101010,  // 38
    0xFF1010FF,  // 39
    0xFF10FF10,  // 40
    0xFF10FFFF,  // 41
    0xFFFF1010,  // 42
    0xFFFF10F0,  // 43
    0xFFFFFF10,  // 44
    0xFFFFFFFF,  // 45
};
static_assert(sizeof(kEscColorTable) / sizeof(kEscColorTable[0]) == 16);

inline UINT32 EscColor(UINT32 code) {
  const UINT32 index = code - kEscColorFirstCode;
  return code >= kEscColorFirstCode && index < 16 ? kEscColorTable[index] : kEscColorTable[0];
}

}  // namespace vexo::toolkit
