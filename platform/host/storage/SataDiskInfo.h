// The Disk Info protocol an AHCI driver puts on a SATA disk's handle: the drive's IDENTIFY
// data and its port (WhichIde gives the port as the channel, device 0).
#pragma once

#include <uefi/DiskInfo.h>

#include <array>
#include <string>

namespace vexo::host {

class SataDiskInfo {
 public:
  SataDiskInfo(const std::u16string &model, UINT64 sectors, UINT32 port);
  SataDiskInfo(const SataDiskInfo &) = delete;
  SataDiskInfo &operator=(const SataDiskInfo &) = delete;

  EFI_DISK_INFO_PROTOCOL *Protocol() { return &box_.protocol; }

 private:
  struct Box {
    EFI_DISK_INFO_PROTOCOL protocol;  // first: This points here
    SataDiskInfo *owner;
  };
  static EFI_STATUS EFIAPI Identify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size);
  static EFI_STATUS EFIAPI Inquiry(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size);
  static EFI_STATUS EFIAPI SenseData(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size, UINT8 *Number);
  static EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *Channel, UINT32 *Device);

  Box box_{};
  std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> identify_{};
  UINT32 port_;
};

}  // namespace vexo::host
