/*
 * Serves pool and page requests from the host heap and records each one in one of two maps, pool
 * blocks by pointer and page runs by address. Allocation validates, obtains memory and then
 * records it; freeing looks the address up first, so only the recorded start of a live allocation
 * reaches std::free. The byte total follows the pool blocks alone, while the map key advances when
 * pages are handed out or released. GetMemoryMap reports the page runs together with that key.
 */
#include "Pool.h"

#include "StatusCodeLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexo::host {
namespace {

constexpr size_t kPoolAlignment = 16;

bool IsValidMemoryType(UINT32 type) {
  // OEM (0x70000000..) and OS (0x80000000..) ranges are allowed as UEFI says.
  return (type < EfiMaxMemoryType && type != EfiPersistentMemory && type != EfiUnacceptedMemoryType) ||
         type >= 0x70000000u;
}

std::string PointerText(const void *p) {
  char text[32];
  std::snprintf(text, sizeof(text), "%p", p);
  return text;
}

}  // namespace

Pool::Pool(StatusCodeLog &log) : log_(log) {}

Pool::~Pool() {
  // What is still recorded here was never given back by the caller, and the map keys are the
  // pointers needed to free it.
  for (auto &[pointer, block] : blocks_) {
    std::free(const_cast<VOID *>(pointer));
  }
  for (auto &[address, run] : pages_) {
    std::free(reinterpret_cast<VOID *>(address));
  }
}

EFI_STATUS Pool::Allocate(EFI_MEMORY_TYPE type, UINTN size, VOID **buffer) {
  if (buffer == nullptr || !IsValidMemoryType(type)) {
    return EFI_INVALID_PARAMETER;
  }
  *buffer = nullptr;
  if (size > kMaxAllocation) {
    return EFI_OUT_OF_RESOURCES;
  }
  // aligned_alloc wants a multiple of the alignment, so 20 becomes 32. A size of 0 rounds to 0 and
  // gets 16 bytes, which still gives the caller a pointer of its own. The cap above keeps the
  // addition from wrapping.
  UINTN rounded = (size + kPoolAlignment - 1) / kPoolAlignment * kPoolAlignment;
  VOID *block = std::aligned_alloc(kPoolAlignment, rounded == 0 ? kPoolAlignment : rounded);
  if (block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  // Keeps the requested size, not the rounded one: a 20-byte request counts as 20 in BlockSize and
  // in the byte total.
  blocks_.emplace(block, Block{size, type});
  bytes_ += size;
  *buffer = block;
  return EFI_SUCCESS;
}

EFI_STATUS Pool::Free(VOID *buffer) {
  auto it = blocks_.find(buffer);
  if (it == blocks_.end()) {
    log_.Warn("FreePool of a pointer that is not a pool block: " + PointerText(buffer));
    return EFI_INVALID_PARAMETER;
  }
  // The size has to be read before the erase, which ends the iterator.
  bytes_ -= it->second.size;
  blocks_.erase(it);
  std::free(buffer);
  return EFI_SUCCESS;
}

UINTN Pool::BlockSize(const VOID *buffer) const {
  auto it = blocks_.find(buffer);
  return it == blocks_.end() ? 0 : it->second.size;
}

EFI_STATUS Pool::AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                               EFI_PHYSICAL_ADDRESS *memory) {
  if (memory == nullptr || type >= MaxAllocateType || !IsValidMemoryType(memoryType)) {
    return EFI_INVALID_PARAMETER;
  }
  // The upper bound also keeps the multiplication below from overflowing: 2^32 bytes are 1048576
  // pages of 4096.
  if (pages == 0 || pages > kMaxAllocation / EFI_PAGE_SIZE) {
    return pages == 0 ? EFI_INVALID_PARAMETER : EFI_OUT_OF_RESOURCES;
  }
  // Host memory cannot be placed at a chosen address.
  if (type == AllocateAddress) {
    return EFI_NOT_FOUND;
  }
  UINTN bytes = pages * EFI_PAGE_SIZE;
  VOID *run = std::aligned_alloc(EFI_PAGE_SIZE, bytes);
  if (run == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  auto address = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(run);
  // On input *memory is the highest address the run may touch, so the last byte is compared: one
  // page at 0x1000 ends at 0x1FFF and passes a limit of 0x1FFF. The heap chooses the place, so a
  // run that lies too high is given back and not tried again.
  if (type == AllocateMaxAddress && address + bytes - 1 > *memory) {
    std::free(run);
    return EFI_NOT_FOUND;
  }
  std::memset(run, 0, bytes);
  pages_.emplace(address, PageRun{pages, memoryType});
  // A key taken from an earlier GetMemoryMap no longer matches after this.
  ++mapKey_;
  *memory = address;
  return EFI_SUCCESS;
}

EFI_STATUS Pool::FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  auto it = pages_.find(memory);
  if (it == pages_.end()) {
    log_.Warn("FreePages of memory that was not allocated: " + PointerText(reinterpret_cast<VOID *>(memory)));
    return EFI_NOT_FOUND;
  }
  // A run is freed whole or not at all; a different page count changes nothing, the map key
  // included.
  if (it->second.pages != pages) {
    return EFI_INVALID_PARAMETER;
  }
  std::free(reinterpret_cast<VOID *>(memory));
  pages_.erase(it);
  ++mapKey_;
  return EFI_SUCCESS;
}

UINTN Pool::OutstandingPages() const {
  UINTN total = 0;
  for (const auto &[address, run] : pages_) {
    total += run.pages;
  }
  return total;
}

// The map lists the page runs handed out; host memory has no other layout to describe.
EFI_STATUS Pool::GetMemoryMap(UINTN *mapSize, EFI_MEMORY_DESCRIPTOR *map, UINTN *mapKey, UINTN *descriptorSize,
                              UINT32 *descriptorVersion) const {
  if (mapSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN needed = pages_.size() * sizeof(EFI_MEMORY_DESCRIPTOR);
  if (descriptorSize != nullptr) {
    *descriptorSize = sizeof(EFI_MEMORY_DESCRIPTOR);
  }
  if (descriptorVersion != nullptr) {
    *descriptorVersion = 1;
  }
  // Checked before the null pointers so that a caller can pass size 0 and no map to learn the size
  // needed. With no runs outstanding needed is 0, and the call goes on to require both pointers.
  if (*mapSize < needed) {
    *mapSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (map == nullptr || mapKey == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN i = 0;
  for (const auto &[address, run] : pages_) {
    // Physical and virtual start are the same address. Entries come in the hash map's order, not
    // sorted by address.
    map[i++] = EFI_MEMORY_DESCRIPTOR{(UINT32)run.type, address, address, run.pages, 0};
  }
  *mapSize = needed;
  *mapKey = mapKey_;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
