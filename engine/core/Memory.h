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

// Driver code throws nothing and catches nothing (the firmware build has no exceptions). A
// container that grows to a size the caller does not choose (one another driver or the store
// reports) takes this non-throwing path first: the pool is asked for the bytes, and a pool that
// cannot give them makes the growth EFI_OUT_OF_RESOURCES instead of a failing allocation.
EFI_STATUS CheckPoolRoom(UINTN Bytes);

template <class Vector>
EFI_STATUS ResizeOrFail(Vector &Items, UINTN Count) {
  if (Count > Items.max_size()) return EFI_OUT_OF_RESOURCES;
  if (Count > Items.capacity()) {
    const EFI_STATUS status = CheckPoolRoom(Count * sizeof(typename Vector::value_type));
    if (status != EFI_SUCCESS) return status;
  }
  Items.resize(Count);
  return EFI_SUCCESS;
}

// Items becomes a copy of [First, Last) on the same non-throwing path (no clearing first).
template <class Vector, class T>
EFI_STATUS AssignOrFail(Vector &Items, const T *First, const T *Last) {
  const UINTN count = (UINTN)(Last - First);
  if (count > Items.max_size()) return EFI_OUT_OF_RESOURCES;
  if (count > Items.capacity()) {
    const EFI_STATUS status = CheckPoolRoom(count * sizeof(typename Vector::value_type));
    if (status != EFI_SUCCESS) return status;
  }
  Items.assign(First, Last);
  return EFI_SUCCESS;
}

// A new zero-filled block holding the first min(OldSize, NewSize) bytes of Old, which is then
// freed. On failure: nullptr, and Old stays allocated and unchanged.
VOID *ReallocateCopy(VOID *Old, UINTN OldSize, UINTN NewSize);

// The variable's bytes in a new block one byte longer than the value (that byte stays 0), or
// nullptr when the variable cannot be read. *Size receives the value's size.
VOID *ReadVariableAlloc(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size);

}  // namespace vexo
