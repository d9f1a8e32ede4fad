// Simulated disks of the host platform: host folders mounted as volumes and GPT disk images,
// each installed on handles with device paths, Block I/O, Disk I/O and (where there are files)
// Simple File System, through the boot services like a firmware driver would. SATA disks also
// carry Disk Info (IDENTIFY with the model of their options and their size; the port).
//
// Device paths by kind (n = port):
//   Usb   PciRoot(0x0)/Pci(0x14,0x0)/USB(n,0x0)                 removable media
//   Sata  PciRoot(0x0)/Pci(0x11,0x0)/Sata(n,0x0,0x0)
//   Nvme  PciRoot(0x0)/Pci(0x1,0x1+n)/Pci(0x0,0x0)/NVMe(0x1,EUI)
//
// A host folder becomes a disk with one GPT partition: the disk handle (Block I/O without
// media access, see BlockDevice.h) and a partition handle .../HD(1,GPT,guid,0x800,size) that
// carries the file system. The partition GUID is derived from kind and port unless given, so
// the same stick in the same port keeps its boot options across boots.
//
// A disk image gets a handle for the whole disk and one per GPT partition with its HD() node.
// FAT is not parsed: a partition gets a file system only when a companion host folder is named
// for its number in DiskImageOptions::partitionFolders (the usual case is the EFI system
// partition).
//
// Everything mounted lives in a `StorageDevices` component attached to the Platform.
#pragma once

#include <uefi/Uefi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/BlockDevice.h"
#include "storage/FolderFileSystem.h"
#include "storage/GptTable.h"
#include "storage/SataDiskInfo.h"

namespace vexo::host {

class Platform;

enum class DevicePathKind { Usb, Sata, Nvme };

struct FolderVolumeOptions {
  DevicePathKind kind = DevicePathKind::Usb;
  UINT16 port = 0;
  FolderVolumeSettings volume;
  // Size of the simulated disk (the partition fills it from block 0x800 on).
  UINT64 diskBytes = 256ull << 20;
  EFI_GUID partitionGuid{};  // zero: derived from kind and port
  std::u16string model = u"VEXO SATA SSD";  // a SATA disk's IDENTIFY model (Disk Info)
};

struct MountedVolume {
  EFI_HANDLE disk = nullptr;
  EFI_HANDLE partition = nullptr;  // carries the Simple File System
  FolderFileSystem *fileSystem = nullptr;
};

struct DiskImageOptions {
  DevicePathKind kind = DevicePathKind::Sata;
  UINT16 port = 0;
  bool readOnly = false;
  UINT32 blockSize = 512;
  std::u16string model = u"VEXO SATA HDD";  // a SATA disk's IDENTIFY model (Disk Info)
  std::map<UINT32, std::string> partitionFolders;  // partition number -> host folder
  FolderVolumeSettings volume;                     // settings of those folder file systems
};

struct AttachedDisk {
  EFI_HANDLE disk = nullptr;
  std::vector<EFI_HANDLE> partitions;  // in entry order
  std::vector<GptPartition> table;
};

// The base device path of a drive of the kind at the port.
std::vector<UINT8> DriveDevicePath(DevicePathKind kind, UINT16 port);

// Owns every simulated disk of one Platform; its protocol instances live as long as it does.
class StorageDevices {
 public:
  explicit StorageDevices(EFI_BOOT_SERVICES *bs);
  ~StorageDevices();
  StorageDevices(const StorageDevices &) = delete;
  StorageDevices &operator=(const StorageDevices &) = delete;

  EFI_STATUS MountFolder(const std::string &folder, const FolderVolumeOptions &options, MountedVolume *out);
  EFI_STATUS AttachImage(const std::string &path, const DiskImageOptions &options, AttachedDisk *out);
  // Uninstalls every protocol of the disk and its partitions (the media is pulled).
  EFI_STATUS Remove(EFI_HANDLE disk);

 private:
  struct Device;
  struct Drive;
  // The device's protocols, and Disk Info on a SATA disk.
  EFI_STATUS Install(Device &device);
  EFI_STATUS InstallMedia(Device &device);
  EFI_STATUS Uninstall(Device &device);

  EFI_BOOT_SERVICES *bs_;
  std::vector<std::unique_ptr<Drive>> drives_;
};

// Platform entry points: attach StorageDevices on first use and mount through it.
EFI_STATUS MountHostFolder(Platform &platform, const std::string &folder, const FolderVolumeOptions &options,
                           MountedVolume *out);
EFI_STATUS MountHostFolder(Platform &platform, const std::string &folder, DevicePathKind kind, UINT16 port,
                           MountedVolume *out);
EFI_STATUS AttachDiskImage(Platform &platform, const std::string &path, const DiskImageOptions &options,
                           AttachedDisk *out);

}  // namespace vexo::host
