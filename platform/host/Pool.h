// Pool and page memory of the boot services. Every block is tracked with its size so a test can
// assert that a piece of the driver freed what it allocated; blocks still outstanding when the
// platform goes away are freed here so LeakSanitizer reports only real host leaks.
#pragma once

#include <uefi/Tables.h>

#include <unordered_map>

namespace vexo::host {

class StatusCodeLog;

class Pool {
 public:
  explicit Pool(StatusCodeLog &log);
  ~Pool();
  Pool(const Pool &) = delete;
  Pool &operator=(const Pool &) = delete;

  // 16-byte aligned blocks, not cleared: as a board's pool, a block holds whatever was there
  // before (AllocateZeroPool is the caller's way to a cleared one).
  EFI_STATUS Allocate(EFI_MEMORY_TYPE type, UINTN size, VOID **buffer);
  // An unknown pointer is logged and refused with EFI_INVALID_PARAMETER.
  EFI_STATUS Free(VOID *buffer);
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                           EFI_PHYSICAL_ADDRESS *memory);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages);
  EFI_STATUS GetMemoryMap(UINTN *mapSize, EFI_MEMORY_DESCRIPTOR *map, UINTN *mapKey, UINTN *descriptorSize,
                          UINT32 *descriptorVersion) const;

  bool Owns(const VOID *buffer) const { return blocks_.count(buffer) != 0; }
  // Size of a live pool block, 0 for anything else.
  UINTN BlockSize(const VOID *buffer) const;

  UINTN OutstandingBlocks() const { return blocks_.size(); }
  UINTN OutstandingBytes() const { return bytes_; }
  UINTN OutstandingPages() const;

  // Largest single request honoured; more gives EFI_OUT_OF_RESOURCES.
  static constexpr UINTN kMaxAllocation = 1ull << 32;

 private:
  struct Block {
    UINTN size;
    EFI_MEMORY_TYPE type;
  };
  struct PageRun {
    UINTN pages;
    EFI_MEMORY_TYPE type;
  };

  StatusCodeLog &log_;
  std::unordered_map<const VOID *, Block> blocks_;
  std::unordered_map<EFI_PHYSICAL_ADDRESS, PageRun> pages_;
  UINTN bytes_ = 0;
  UINTN mapKey_ = 1;
};

}  // namespace vexo::host
