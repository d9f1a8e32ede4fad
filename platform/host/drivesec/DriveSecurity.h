// The storage drivers' side of hard-disk security on the simulated board: each drive keeps
// its passwords, lock and freeze state and attempt count, behind the drive-security protocol,
// a device path with a PCI node and (AHCI) the Disk Info port.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/DiskInfo.h>
#include <uefi/HddSecurity.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexo::host {

inline constexpr UINTN kDriveUnlockAttempts = 5;  // failed unlocks before a power cycle is needed

struct SecureDriveOptions {
  std::u16string model;
  HddBusKind bus = HddBusKind::Ahci;
  UINT32 port = 0;
  UINT8 pciDevice = 0x17;
  UINT8 pciFunction = 0;
  UINT64 sectors = 0;          // the capacity IDENTIFY reports (512-byte sectors)
  std::string userPassword;    // empty: security not enabled
  std::string masterPassword;  // the drive's master password
  bool masterUsable = true;    // password flags bit 16
  bool flagBit17 = false;
  bool supported = true;
};

class SecureDrive {
 public:
  explicit SecureDrive(const SecureDriveOptions &options);
  SecureDrive(const SecureDrive &) = delete;
  SecureDrive &operator=(const SecureDrive &) = delete;

  // Publishes the drive on a new handle: protocol, device path, Disk Info for AHCI, and the
  // readiness marker.
  EFI_STATUS Install(EFI_BOOT_SERVICES *bs);
  // Takes the drive off its handle again (a hot-unplug).
  EFI_STATUS Remove(EFI_BOOT_SERVICES *bs);

  EFI_HANDLE Handle() const { return handle_; }
  HDD_SECURITY_PROTOCOL *Protocol() { return &instance_.protocol; }
  bool Locked() const { return locked_; }
  bool Frozen() const { return frozen_; }
  bool Enabled() const { return !user_.empty(); }
  UINTN FailedAttempts() const { return failed_; }
  const std::string &UserPassword() const { return user_; }
  const std::string &MasterPassword() const { return master_; }
  HddBusKind Bus() const { return options_.bus; }
  // The security status (the bits of IDENTIFY word 128) and the IDENTIFY DEVICE data.
  UINT16 SecurityStatus() const;
  const std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> &IdentifyData() const { return identify_; }
  // Called after every change of the security state (the disk controller's records follow it).
  void SetStateObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  struct Instance {
    HDD_SECURITY_PROTOCOL protocol;  // first: This points here
    SecureDrive *owner;
  };
  struct DiskInfoInstance {
    EFI_DISK_INFO_PROTOCOL protocol;
    SecureDrive *owner;
  };
  static SecureDrive *From(HDD_SECURITY_PROTOCOL *This);
  static std::string Text(const UINT8 *Password);
  bool Matches(UINT16 Which, const UINT8 *Password) const;

  static EFI_STATUS EFIAPI ReturnSecurityStatus(HDD_SECURITY_PROTOCOL *This, UINT16 *Status);
  static EFI_STATUS EFIAPI SetPassword(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password, UINT16 Revision);
  static EFI_STATUS EFIAPI Unlock(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password);
  static EFI_STATUS EFIAPI DisablePassword(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password);
  static EFI_STATUS EFIAPI FreezeLock(HDD_SECURITY_PROTOCOL *This);
  static EFI_STATUS EFIAPI ReturnPasswordFlags(HDD_SECURITY_PROTOCOL *This, UINT32 *Flags);
  static EFI_STATUS EFIAPI Identify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size);
  static EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *IdeChannel, UINT32 *IdeDevice);

  Instance instance_{};
  DiskInfoInstance diskInfo_{};
  std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> identify_{};
  std::array<UINT8, sizeof(PCI_DEVICE_PATH) + sizeof(EFI_DEVICE_PATH_PROTOCOL)> devicePath_{};
  SecureDriveOptions options_;
  std::string user_;
  std::string master_;
  bool locked_ = false;
  bool frozen_ = false;
  UINTN failed_ = 0;
  EFI_HANDLE handle_ = nullptr;
  std::function<void()> observer_;
  void Changed() const {
    if (observer_) observer_();
  }
};

// Makes and installs the given drives; the caller keeps them alive as long as the boot.
std::vector<std::unique_ptr<SecureDrive>> InstallSecureDrives(EFI_BOOT_SERVICES *bs,
                                                              const std::vector<SecureDriveOptions> &drives);

}  // namespace vexo::host
