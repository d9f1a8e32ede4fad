/*
 * Allocates, copies and frees boot-services pool for the engine. ReallocateCopy and
 * ReadVariableAlloc take their blocks from AllocateZeroPool, so both return nullptr until gBS is
 * set.
 */
#include "engine/core/Memory.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"

namespace vexo {

VOID *AllocateZeroPool(UINTN Size) {
  VOID *block = nullptr;
  if (gBS == nullptr || EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size, &block)) || block == nullptr) {
    return nullptr;
  }
  std::memset(block, 0, Size);
  return block;
}

EFI_STATUS FreePoolBlock(VOID *Block) { return gBS->FreePool(Block); }

// The probe is freed again at once, so success reserves nothing: grow the container directly
// afterwards, as ResizeOrFail does.
EFI_STATUS CheckPoolRoom(UINTN Bytes) {
  if (gBS == nullptr) return EFI_NOT_READY;
  VOID *probe = nullptr;
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Bytes > 0 ? Bytes : 1, &probe)) || probe == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  gBS->FreePool(probe);
  return EFI_SUCCESS;
}

VOID *ReallocateCopy(VOID *Old, UINTN OldSize, UINTN NewSize) {
  VOID *block = AllocateZeroPool(NewSize);
  if (block == nullptr) return nullptr;
  if (Old != nullptr) {
    std::memcpy(block, Old, OldSize < NewSize ? OldSize : NewSize);
    FreePoolBlock(Old);
  }
  return block;
}

VOID *ReadVariableAlloc(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size) {
  if (Name == nullptr || Guid == nullptr || Size == nullptr || gRT == nullptr) return nullptr;
  auto *name = const_cast<CHAR16 *>(Name);
  auto *guid = const_cast<EFI_GUID *>(Guid);
  UINT32 attributes = 0;
  UINTN size = 0;
  // A size of 0 makes an existing variable with data answer EFI_BUFFER_TOO_SMALL and report its
  // length; any other status ends the read.
  if (gRT->GetVariable(name, guid, &attributes, &size, nullptr) != EFI_BUFFER_TOO_SMALL) return nullptr;
  // Here size + 1 would wrap to 0.
  if (size == ~(UINTN)0) return nullptr;
  VOID *block = AllocateZeroPool(size + 1);
  if (block == nullptr) return nullptr;
  UINTN readSize = size;
  // The value may have changed since the size query. A longer one no longer fits and fails; a
  // shorter one is accepted with its new size.
  if (EFI_ERROR(gRT->GetVariable(name, guid, &attributes, &readSize, block)) || readSize > size) {
    FreePoolBlock(block);
    return nullptr;
  }
  *Size = readSize;
  if (Attributes != nullptr) *Attributes = attributes;
  return block;
}

}  // namespace vexo
