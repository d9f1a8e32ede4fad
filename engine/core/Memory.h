// Pool blocks: every block a helper returns is boot-services data owned by the caller, who
// releases it with FreeAndClear.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// A zero-filled pool block, or nullptr.
VOID *AllocateZeroPool(UINTN Size);

EFI_STATUS FreePoolBlock(VOID *Block);

// Frees *Block and clears it; a NULL pointer or an already cleared block does nothing.
template <class T>
EFI_STATUS FreeAndClear(T **Block) {
  if (Block == nullptr || *Block == nullptr) return EFI_SUCCESS;
  const EFI_STATUS status = FreePoolBlock(const_cast<VOID *>(static_cast<const VOID *>(*Block)));
  *Block = nullptr;
  return status;
}

// A new zero-filled block holding the first min(OldSize, NewSize) bytes of Old, which is then
// freed. On failure: nullptr, and Old stays allocated and unchanged.
VOID *ReallocateCopy(VOID *Old, UINTN OldSize, UINTN NewSize);

// The variable's bytes in a new block one byte longer than the value (that byte stays 0), or
// nullptr when the variable cannot be read. *Size receives the value's size.
VOID *ReadVariableAlloc(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size);

}  // namespace vexo
