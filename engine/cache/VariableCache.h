// The variable cache: per variable index a working copy of the variable's bytes.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct VariableCacheEntry {
  UINT8 *Bytes;
  UINTN Size;
};

struct VariableCacheState {
  VariableCacheEntry *Working = nullptr;  // one entry per variable index of the setup data
};
extern VariableCacheState gVariableCache;
VOID ResetVariableCacheState();

// Replaces the working copy with a fresh copy of the stores; Fallback (or NULL) gives the bytes
// of variables that have no stored value.
EFI_STATUS LoadVariableCache(VariableCacheEntry *Fallback);

// Frees every entry of the working copy (VariableCount of them) and the array itself.
VOID FreeWorkingCopy(UINTN VariableCount);

}  // namespace vexo
