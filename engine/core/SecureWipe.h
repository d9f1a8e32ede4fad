// Overwrites memory that held typed secrets; the writes are not optimised away.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

inline VOID WipeMemory(VOID *Buffer, UINTN Size) {
  if (Buffer == nullptr) return;
  volatile UINT8 *p = static_cast<volatile UINT8 *>(Buffer);
  for (UINTN i = 0; i < Size; ++i) p[i] = 0;
}

}  // namespace vexo
