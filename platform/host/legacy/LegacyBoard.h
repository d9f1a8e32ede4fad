// The legacy side of a simulated board, as its firmware drivers and CSM leave it: PCI
// functions with PCI I/O, drives with Block I/O, Disk Info (IDENTIFY data, channel) and the
// name their storage driver gives them, the BBS table and HDD information the Legacy BIOS
// stand-in reports, chipset strap bytes, and the legacy memory holding BBS description strings.
#pragma once

#include <uefi/ComponentName.h>
#include <uefi/DiskInfo.h>
#include <uefi/PciIo.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/loader/LegacyBiosStandIn.h"

namespace vexo::host {

class Platform;

struct PciFunctionOptions {
  std::vector<UINT8> devicePath;  // ends in the function's PCI node
  UINT32 id = 0;                  // vendor/device id dword at configuration offset 0
};

struct LegacyDriveOptions {
  std::u16string model;               // IDENTIFY model and the storage driver's name
  std::vector<UINT8> devicePath;      // the whole disk's path (ignored by AttachDiskInfo)
  UINT32 channel = 0;                 // Disk Info WhichIde
  UINT32 ideDevice = 0;
  UINT16 sataCapabilities = 0x0106;   // IDENTIFY word 76
  UINT64 bytes = 64ull << 20;
  UINT16 bbsType = 0;                 // 0: no BBS entry
  std::string description;            // BBS description string; empty: none
};

class LegacyBoard {
 public:
  static constexpr UINT64 kLegacyMemoryBase = 0xF0000;
  static constexpr UINT64 kLegacyMemorySize = 0x10000;

  LegacyBoard(Platform &platform, LegacyBiosStandIn *bios);
  ~LegacyBoard();
  LegacyBoard(const LegacyBoard &) = delete;
  LegacyBoard &operator=(const LegacyBoard &) = delete;

  // A PCI function with PCI I/O; one the board's PCI model has at that path already is kept.
  EFI_STATUS AddPciFunction(const PciFunctionOptions &wanted, EFI_HANDLE *out = nullptr);
  // A new whole-disk handle with the drive's path, Block I/O and Disk Info.
  EFI_STATUS AddDrive(const LegacyDriveOptions &wanted, EFI_HANDLE *out = nullptr);
  // Disk Info and the driver's name on an existing disk (a mounted volume's disk handle); it
  // replaces the Disk Info the storage layer gave a SATA disk.
  EFI_STATUS AttachDiskInfo(EFI_HANDLE disk, const LegacyDriveOptions &wanted);
  // A BBS entry without a handle (a floppy, a boot-entry vector ...); its index.
  UINT16 AddBbsEntry(UINT16 deviceType, const std::string &description, UINT16 priority = 0xFFFE);

  // Strap bytes read through MMIO at 0xFED81600-0xFED816FF (0x81 inactive, 0 active), the
  // platform's FchStraps.
  void SetStrap(UINT64 address, UINT8 value);
  LegacyBiosStandIn &Bios() { return *bios_; }
  // The name of BBS entry Index: its drive's model, else its description string, else empty.
  std::u16string BbsDeviceName(UINT16 index) const;

 private:
  struct Drive;
  struct PciFunction;
  static EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL *This, CHAR8 *Language, CHAR16 **Name);
  static EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL *This, EFI_HANDLE Controller,
                                             EFI_HANDLE Child, CHAR8 *Language, CHAR16 **Name);
  EFI_STATUS Publish(Drive &drive, EFI_HANDLE handle);
  UINT16 AppendBbs(const BBS_TABLE &entry, const Drive *drive);
  UINT16 PlaceDescription(const std::string &text);

  struct NameAgent {
    EFI_COMPONENT_NAME2_PROTOCOL protocol;
    LegacyBoard *owner;
  };
  Platform &platform_;
  LegacyBiosStandIn *bios_ = nullptr;
  NameAgent agent_{};
  EFI_HANDLE agentHandle_ = nullptr;
  std::vector<std::unique_ptr<Drive>> drives_;
  std::vector<std::unique_ptr<PciFunction>> functions_;
  std::vector<UINT8> legacyMemory_;
  UINTN legacyMemoryUsed_ = 0;
};

// The board's legacy side on the platform (made on first use, with the Legacy BIOS stand-in).
EFI_STATUS InstallLegacyBoard(Platform &platform, LegacyBoard **out);

}  // namespace vexo::host
