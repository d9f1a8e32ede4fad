/*
 * Fills an otherwise empty boot services table with a malloc-backed allocator and points gBS at
 * it. The table's functions receive no object, so they reach the limit, the failure count and the
 * live blocks through one global state; two pools must therefore not exist at once. The destructor
 * frees what is left and clears gBS.
 */
#include "gfx/FakePool.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace vexo::test {

namespace {

struct PoolState {
  EFI_BOOT_SERVICES table{};
  std::unordered_set<void *> blocks;
  size_t limit = 0;
  int failures = 0;
};
PoolState *gState = nullptr;

EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, VOID **buffer) {
  if (!buffer) return EFI_INVALID_PARAMETER;
  // The limit applies to each single request, not to the sum of the live blocks.
  if (gState->failures > 0 || size > gState->limit) {
    // A request refused for its size uses up a pending failure as well, if there is one.
    if (gState->failures > 0) --gState->failures;
    return EFI_OUT_OF_RESOURCES;
  }
  // malloc(0) may return null, which would look like memory running out.
  void *p = std::malloc(size ? size : 1);
  if (!p) return EFI_OUT_OF_RESOURCES;
  std::memset(p, 0xA5, size);  // callers must not rely on zeroed blocks
  gState->blocks.insert(p);
  *buffer = p;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Free(VOID *buffer) {
  // An unknown pointer or a second free is reported as an error and never reaches std::free.
  if (gState->blocks.erase(buffer) == 0) return EFI_INVALID_PARAMETER;
  std::free(buffer);
  return EFI_SUCCESS;
}

}  // namespace

FakePool::FakePool(size_t limitBytes) {
  gState = new PoolState();
  gState->limit = limitBytes;
  gState->table.AllocatePool = Allocate;
  gState->table.FreePool = Free;
  vexo::gBS = &gState->table;
}

FakePool::~FakePool() {
  for (void *p : gState->blocks) std::free(p);
  delete gState;
  gState = nullptr;
  vexo::gBS = nullptr;
}

size_t FakePool::Outstanding() const { return gState->blocks.size(); }
void FakePool::FailNextAllocations(int count) { gState->failures = count; }

}  // namespace vexo::test
