// The hand-off block list the driver finds as the EFI_HOB_LIST_GUID configuration table: a
// PHIT HOB with the boot mode, GUID and UEFI capsule HOBs that host code adds before the driver
// runs, and the end-of-list HOB. Every change rebuilds the list and republishes the table.
#pragma once

#include <uefi/Hob.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vexo::host {

class HobList {
 public:
  // publish installs (or replaces) the configuration table with the list's address.
  HobList(EFI_BOOT_MODE bootMode, std::function<void(VOID *)> publish);

  void AddGuidHob(const EFI_GUID &name, std::span<const UINT8> data);
  // The capsule image is copied; the HOB points at that copy for the life of the platform.
  void AddCapsuleHob(std::span<const UINT8> capsule);

  const VOID *Start() const { return list_.data(); }
  UINTN Size() const { return size_; }
  EFI_BOOT_MODE BootMode() const { return bootMode_; }

 private:
  struct Extra {
    UINT16 type;
    EFI_GUID name;
    std::vector<UINT8> data;  // GUID HOB payload
    size_t capsuleIndex;
  };

  void Rebuild();

  EFI_BOOT_MODE bootMode_;
  std::function<void(VOID *)> publish_;
  std::vector<Extra> extras_;
  std::vector<std::unique_ptr<std::vector<UINT8>>> capsules_;
  std::vector<UINT64> list_;  // 8-byte aligned storage, as HOBs require
  UINTN size_ = 0;
};

}  // namespace vexo::host
