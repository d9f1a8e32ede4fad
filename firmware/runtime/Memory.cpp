// operator new and delete over the boot services' pool. A failed plain new halts with the reason
// (the standard containers have no other way to fail without exceptions); the nothrow forms
// return NULL so the driver's own allocations can answer EFI_OUT_OF_RESOURCES.
#include <cstddef>
#include <new>

#include "firmware/runtime/FirmwareRuntime.h"

namespace {

void *PoolAllocate(std::size_t size) {
  EFI_SYSTEM_TABLE *st = vexo::firmware::gRuntimeSystemTable;
  if (st == nullptr || st->BootServices == nullptr) return nullptr;
  VOID *block = nullptr;
  if (EFI_ERROR(st->BootServices->AllocatePool(EfiBootServicesData, size == 0 ? 1 : size, &block))) return nullptr;
  return block;
}

void PoolFree(void *block) {
  EFI_SYSTEM_TABLE *st = vexo::firmware::gRuntimeSystemTable;
  if (block != nullptr && st != nullptr && st->BootServices != nullptr) st->BootServices->FreePool(block);
}

void *AllocateOrHalt(std::size_t size) {
  void *block = PoolAllocate(size);
  if (block == nullptr) vexo::firmware::HaltWithReason("out of pool memory");
  return block;
}

}  // namespace

// The pool gives 8-byte alignment; nothing in the driver asks for more.
void *operator new(std::size_t size) { return AllocateOrHalt(size); }
void *operator new[](std::size_t size) { return AllocateOrHalt(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return PoolAllocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return PoolAllocate(size); }
void operator delete(void *block) noexcept { PoolFree(block); }
void operator delete[](void *block) noexcept { PoolFree(block); }
void operator delete(void *block, std::size_t) noexcept { PoolFree(block); }
void operator delete[](void *block, std::size_t) noexcept { PoolFree(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { PoolFree(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { PoolFree(block); }
