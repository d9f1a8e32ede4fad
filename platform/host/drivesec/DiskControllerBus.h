// The SATA controller's bus protocol of the simulated board: one drive record per SATA drive
// among the secure drives, its IDENTIFY words kept in step with the drive's security state,
// and a send routine that records every ATA command and acts on the enabling and disabling of
// software settings preservation.
#pragma once

#include <uefi/DiskControllerBus.h>

#include <memory>
#include <vector>

#include "drivesec/DriveSecurity.h"

namespace vexo::host {

inline constexpr UINT16 kSataCapabilities = 0x0106;          // word 76: Gen1, Gen2, NCQ
inline constexpr UINT16 kSettingsPreservationBit = 1u << 6;  // words 78 (supported) and 79 (enabled)

class DiskControllerBus {
 public:
  struct SentCommand {
    size_t drive;  // index among the bus's drives
    ATA_COMMAND_RECORD command;
  };

  // The SATA (AHCI) drives get records, in order; the others are not on this controller.
  explicit DiskControllerBus(const std::vector<SecureDrive *> &drives);
  ~DiskControllerBus();
  DiskControllerBus(const DiskControllerBus &) = delete;
  DiskControllerBus &operator=(const DiskControllerBus &) = delete;

  // Publishes the protocol on a new handle; the bus must outlive the boot.
  EFI_STATUS Install(EFI_BOOT_SERVICES *bs);

  size_t DriveCount() const { return records_.size(); }
  DISK_CONTROLLER_DRIVE *Drive(size_t index) { return &records_[index]->drive; }
  bool SettingsPreserved(size_t index) const { return records_[index]->preserved; }
  const std::vector<SentCommand> &Sent() const { return sent_; }
  DISK_CONTROLLER_BUS_PROTOCOL *Protocol() { return &protocol_; }

 private:
  struct Record {
    DISK_CONTROLLER_DRIVE drive;  // first: the send routine gets a pointer to it
    UINT32 marker;
    DiskControllerBus *owner;
    SecureDrive *source;
    size_t index;
    bool preserved;
  };
  void Refresh(Record &record);
  static EFI_STATUS EFIAPI Send(DISK_CONTROLLER_DRIVE *Drive, ATA_COMMAND_RECORD *Command);

  DISK_CONTROLLER_BUS_PROTOCOL protocol_{};
  std::vector<std::unique_ptr<Record>> records_;
  std::vector<SentCommand> sent_;
  EFI_HANDLE handle_ = nullptr;
};

}  // namespace vexo::host
