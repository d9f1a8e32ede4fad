/*
 * Builds simulated disks from host folders or GPT images and publishes them through the boot
 * services. Both paths first construct a complete Drive, with a device path, a block device and
 * optional file systems, and only then install the disk followed by its partitions. The handle
 * database keeps raw pointers into these objects, so a Drive moves into drives_ once all its
 * installs succeed and has to stay there until Remove has uninstalled it. The free functions at
 * the end route to the one StorageDevices component of a Platform.
 */
#include "storage/Storage.h"

#include <cstring>

#include <uefi/DiskInfo.h>
#include <uefi/MessagingDevicePath.h>

#include "Platform.h"
#include "lib/DevicePathLib.h"

namespace vexo::host {

struct StorageDevices::Device {
  // Null while nothing is installed; Uninstall relies on this.
  EFI_HANDLE handle = nullptr;
  // The handle database points at these bytes, so the vector must not change while the device is
  // installed.
  std::vector<UINT8> path;
  std::unique_ptr<BlockDevice> block;
  std::unique_ptr<FolderFileSystem> fileSystem;
  std::unique_ptr<SataDiskInfo> diskInfo;  // SATA whole-disk handles only
};

struct StorageDevices::Drive {
  // Null for a disk mounted from a folder.
  std::shared_ptr<ImageFile> image;
  Device disk;
  std::vector<std::unique_ptr<Device>> partitions;
};

namespace {

// Mutable copies: the installation services take non-const GUID pointers.
EFI_GUID gDevicePathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
EFI_GUID gBlockIoGuid = EFI_BLOCK_IO_PROTOCOL_GUID;
EFI_GUID gDiskIoGuid = EFI_DISK_IO_PROTOCOL_GUID;
EFI_GUID gFileSystemGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
EFI_GUID gDiskInfoGuid = EFI_DISK_INFO_PROTOCOL_GUID;

// With 512-byte blocks this is an offset of 1 MiB.
constexpr EFI_LBA kFirstPartitionLba = 0x800;
constexpr EFI_LBA kGptTailBlocks = 34;  // backup entry array and header

// The node is taken by value so its header can be filled in here; callers pass {} for it. T must
// begin with the device-path header and have no padding, because its raw bytes become the path.
template <class T>
void AppendNode(std::vector<UINT8> &path, UINT8 type, UINT8 subType, T node) {
  auto *h = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(&node);
  h->Type = type;
  h->SubType = subType;
  SetDevicePathNodeLength(h, sizeof(T));
  const UINT8 *p = reinterpret_cast<const UINT8 *>(&node);
  path.insert(path.end(), p, p + sizeof(T));
}

std::vector<UINT8> WithEnd(std::vector<UINT8> body) {
  const UINT8 end[] = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};
  body.insert(body.end(), end, end + 4);
  return body;
}

HARDDRIVE_DEVICE_PATH HardDriveNode(UINT32 number, const EFI_GUID &signature, EFI_LBA start, UINT64 blocks) {
  HARDDRIVE_DEVICE_PATH hd{};
  hd.Header.Type = MEDIA_DEVICE_PATH;
  hd.Header.SubType = MEDIA_HARDDRIVE_DP;
  SetDevicePathNodeLength(&hd.Header, sizeof(hd));
  hd.PartitionNumber = number;
  hd.PartitionStart = start;
  hd.PartitionSize = blocks;
  std::memcpy(hd.Signature, &signature, sizeof(signature));
  hd.MBRType = MBR_TYPE_EFI_PARTITION_TABLE_HEADER;
  hd.SignatureType = SIGNATURE_TYPE_GUID;
  return hd;
}

std::vector<UINT8> PartitionPath(const std::vector<UINT8> &diskPath, const HARDDRIVE_DEVICE_PATH &hd) {
  return AppendDevicePathNode(AsDevicePath(diskPath), &hd.Header);
}

// Kind and port fill the second and third GUID fields, so Sata port 3 gives 1 and 3 there.
// Reordering DevicePathKind would change the GUIDs and break boot options that refer to them.
EFI_GUID DerivedPartitionGuid(DevicePathKind kind, UINT16 port) {
  return EFI_GUID{0x7665786f, (UINT16)kind, port, {0x8a, 0x5e, 0x76, 0x65, 0x78, 0x6f, 0x00, 0x01}};
}

}  // namespace

std::vector<UINT8> DriveDevicePath(DevicePathKind kind, UINT16 port) {
  std::vector<UINT8> path;
  AppendNode(path, ACPI_DEVICE_PATH, ACPI_DP, ACPI_HID_DEVICE_PATH{{}, EISA_PNP_ID(0x0A03), 0});
  switch (kind) {
    case DevicePathKind::Usb:
      AppendNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, 0, 0x14});
      AppendNode(path, MESSAGING_DEVICE_PATH, MSG_USB_DP, USB_DEVICE_PATH{{}, (UINT8)port, 0});
      break;
    case DevicePathKind::Sata:
      AppendNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, 0, 0x11});
      AppendNode(path, MESSAGING_DEVICE_PATH, MSG_SATA_DP, SATA_DEVICE_PATH{{}, port, 0, 0});
      break;
    case DevicePathKind::Nvme:
      // The port selects the PCI function, so port 2 gives Pci(0x1,0x3). It also goes into the low
      // bits of the namespace identifier, which keeps drives on different ports distinct.
      AppendNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, (UINT8)(1 + port), 0x1});
      AppendNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, 0, 0});
      AppendNode(path, MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP,
                 NVME_NAMESPACE_DEVICE_PATH{{}, 1, 0x5645584F00000000ULL | port});
      break;
  }
  return WithEnd(path);
}

// The platform's handle database goes away with the Platform right after its components, so
// the protocols are not uninstalled here.
StorageDevices::StorageDevices(EFI_BOOT_SERVICES *bs) : bs_(bs) {}
// Defined here because deleting a Drive through unique_ptr needs its complete type.
StorageDevices::~StorageDevices() = default;

EFI_STATUS StorageDevices::Install(Device &device) {
  EFI_STATUS status = InstallMedia(device);
  // InstallMedia has created the handle by now, so Disk Info joins the same handle instead of
  // getting a new one.
  if (EFI_ERROR(status) || !device.diskInfo) return status;
  return bs_->InstallProtocolInterface(&device.handle, &gDiskInfoGuid, EFI_NATIVE_INTERFACE,
                                       device.diskInfo->Protocol());
}

EFI_STATUS StorageDevices::InstallMedia(Device &device) {
  // The GUID and interface pairs form a list ended by nullptr, so the optional file system needs a
  // call of its own. Uninstall must name the same pairs.
  if (device.fileSystem) {
    return bs_->InstallMultipleProtocolInterfaces(&device.handle, &gDevicePathGuid, device.path.data(), &gBlockIoGuid,
                                                  device.block->BlockIo(), &gDiskIoGuid, device.block->DiskIo(),
                                                  &gFileSystemGuid, device.fileSystem->Protocol(), nullptr);
  }
  return bs_->InstallMultipleProtocolInterfaces(&device.handle, &gDevicePathGuid, device.path.data(), &gBlockIoGuid,
                                                device.block->BlockIo(), &gDiskIoGuid, device.block->DiskIo(),
                                                nullptr);
}

EFI_STATUS StorageDevices::Uninstall(Device &device) {
  // A device that was not installed counts as done, which lets a rollback walk over all
  // partitions, including those not yet reached.
  if (device.handle == nullptr) return EFI_SUCCESS;
  if (device.diskInfo) bs_->UninstallProtocolInterface(device.handle, &gDiskInfoGuid, device.diskInfo->Protocol());
  EFI_STATUS status;
  if (device.fileSystem) {
    status = bs_->UninstallMultipleProtocolInterfaces(device.handle, &gDevicePathGuid, device.path.data(),
                                                      &gBlockIoGuid, device.block->BlockIo(), &gDiskIoGuid,
                                                      device.block->DiskIo(), &gFileSystemGuid,
                                                      device.fileSystem->Protocol(), nullptr);
  } else {
    status = bs_->UninstallMultipleProtocolInterfaces(device.handle, &gDevicePathGuid, device.path.data(),
                                                      &gBlockIoGuid, device.block->BlockIo(), &gDiskIoGuid,
                                                      device.block->DiskIo(), nullptr);
  }
  // After a failure the handle stays set, so the device still counts as installed.
  if (!EFI_ERROR(status)) device.handle = nullptr;
  return status;
}

EFI_STATUS StorageDevices::MountFolder(const std::string &folder, const FolderVolumeOptions &options,
                                       MountedVolume *out) {
  if (out == nullptr) return EFI_INVALID_PARAMETER;
  const UINT64 blocks = options.diskBytes / 512;
  // The partition needs at least one block: 2048 + 34 + 1 = 2083 blocks is the smallest disk
  // accepted.
  if (blocks < kFirstPartitionLba + kGptTailBlocks + 1) return EFI_INVALID_PARAMETER;
  auto drive = std::make_unique<Drive>();
  auto partition = std::make_unique<Device>();
  EFI_STATUS status = FolderFileSystem::Create(folder, options.volume, &partition->fileSystem);
  if (EFI_ERROR(status)) return status;

  const bool removable = options.kind == DevicePathKind::Usb;
  drive->disk.path = DriveDevicePath(options.kind, options.port);
  drive->disk.block = std::make_unique<BlockDevice>(nullptr, BlockDeviceGeometry{512, 0, blocks, removable});
  if (options.kind == DevicePathKind::Sata) {
    drive->disk.diskInfo = std::make_unique<SataDiskInfo>(options.model, blocks, options.port);
  }
  // The default 256 MiB disk has 524288 blocks, which leaves 524288 - 2048 - 34 = 522206 for the
  // partition.
  const UINT64 partBlocks = blocks - kFirstPartitionLba - kGptTailBlocks;
  EFI_GUID guid = IsZeroGuid(options.partitionGuid) ? DerivedPartitionGuid(options.kind, options.port)
                                                     : options.partitionGuid;
  partition->path = PartitionPath(drive->disk.path, HardDriveNode(1, guid, kFirstPartitionLba, partBlocks));
  partition->block = std::make_unique<BlockDevice>(
      nullptr, BlockDeviceGeometry{512, kFirstPartitionLba, partBlocks, removable, true});

  status = Install(drive->disk);
  if (EFI_ERROR(status)) return status;
  status = Install(*partition);
  if (EFI_ERROR(status)) {
    // The drive is destroyed on return, so the disk's protocols must leave the handle database
    // first.
    Uninstall(drive->disk);
    return status;
  }
  out->disk = drive->disk.handle;
  out->partition = partition->handle;
  // This plain pointer stays valid after the moves below, which transfer ownership but leave the
  // object in place. It ends with Remove or with the component.
  out->fileSystem = partition->fileSystem.get();
  drive->partitions.push_back(std::move(partition));
  drives_.push_back(std::move(drive));
  return EFI_SUCCESS;
}

EFI_STATUS StorageDevices::AttachImage(const std::string &path, const DiskImageOptions &options, AttachedDisk *out) {
  if (out == nullptr || options.blockSize < 512) return EFI_INVALID_PARAMETER;
  auto drive = std::make_unique<Drive>();
  EFI_STATUS status = ImageFile::Open(path, options.readOnly, &drive->image);
  if (EFI_ERROR(status)) return status;
  // A trailing partial block is dropped: 1000000 bytes at 512 per block give 1953 blocks.
  const UINT64 blocks = drive->image->Size() / options.blockSize;
  // This also keeps blocks - 1 below from wrapping around on an empty image.
  if (blocks < 3) return EFI_VOLUME_CORRUPTED;
  const bool removable = options.kind == DevicePathKind::Usb;
  drive->disk.path = DriveDevicePath(options.kind, options.port);
  drive->disk.block = std::make_unique<BlockDevice>(
      drive->image, BlockDeviceGeometry{options.blockSize, 0, blocks, removable, false, options.readOnly});
  if (options.kind == DevicePathKind::Sata) {
    // The IDENTIFY size is in 512-byte sectors: 1000 blocks of 4096 bytes become 8000 sectors.
    drive->disk.diskInfo =
        std::make_unique<SataDiskInfo>(options.model, blocks * (options.blockSize / 512), options.port);
  }

  std::vector<GptPartition> table;
  ImageFile *image = drive->image.get();
  // Captures options by reference and the image as a plain pointer, so the reader must not outlive
  // this call.
  BlockReader read = [image, &options](EFI_LBA lba, UINTN count, void *buffer) {
    return image->ReadAt(lba * options.blockSize, count * options.blockSize, buffer);
  };
  // A disk without a valid GPT is still a disk, with no partitions.
  if (EFI_ERROR(ReadGptPartitions(read, options.blockSize, blocks - 1, &table))) table.clear();

  for (const auto &p : table) {
    auto device = std::make_unique<Device>();
    // Both LBAs are inclusive: 2048 to 4095 is 2048 blocks.
    UINT64 partBlocks = p.entry.EndingLBA - p.entry.StartingLBA + 1;
    if (p.entry.EndingLBA >= blocks) continue;  // beyond the image file
    device->path = PartitionPath(drive->disk.path, HardDriveNode(p.number, p.entry.UniquePartitionGUID,
                                                                 p.entry.StartingLBA, partBlocks));
    device->block = std::make_unique<BlockDevice>(
        drive->image,
        BlockDeviceGeometry{options.blockSize, p.entry.StartingLBA, partBlocks, removable, true, options.readOnly});
    // The key is the 1-based entry number, not a position in drive->partitions, which shifts when
    // an entry is skipped.
    auto folder = options.partitionFolders.find(p.number);
    if (folder != options.partitionFolders.end()) {
      status = FolderFileSystem::Create(folder->second, options.volume, &device->fileSystem);
      if (EFI_ERROR(status)) return status;
    }
    drive->partitions.push_back(std::move(device));
  }

  // Nothing was installed up to here, so the earlier errors could return without any rollback.
  status = Install(drive->disk);
  if (EFI_ERROR(status)) return status;
  out->disk = drive->disk.handle;
  out->partitions.clear();
  for (auto &device : drive->partitions) {
    status = Install(*device);
    if (EFI_ERROR(status)) {
      // Partitions after the failed one still have a null handle and are passed over.
      for (auto &d : drive->partitions) Uninstall(*d);
      Uninstall(drive->disk);
      return status;
    }
    out->partitions.push_back(device->handle);
  }
  // The table also keeps entries skipped above, so it can be longer than out->partitions.
  out->table = std::move(table);
  drives_.push_back(std::move(drive));
  return EFI_SUCCESS;
}

// Takes the whole-disk handle; a partition handle gives EFI_NOT_FOUND. If a partition cannot be
// uninstalled, the drive stays listed, and a later call passes over the partitions already done.
EFI_STATUS StorageDevices::Remove(EFI_HANDLE disk) {
  for (auto it = drives_.begin(); it != drives_.end(); ++it) {
    if ((*it)->disk.handle != disk) continue;
    for (auto &partition : (*it)->partitions) {
      EFI_STATUS status = Uninstall(*partition);
      if (EFI_ERROR(status)) return status;
    }
    EFI_STATUS status = Uninstall((*it)->disk);
    if (EFI_ERROR(status)) return status;
    // Frees the protocol objects, so it must come after every uninstall has succeeded.
    drives_.erase(it);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

namespace {
// Sharing one component per Platform lets Remove find disks from both mounting paths.
StorageDevices &DevicesOf(Platform &platform) {
  if (auto *devices = platform.Find<StorageDevices>()) return *devices;
  return platform.Attach(std::make_unique<StorageDevices>(platform.BootServices()));
}
}  // namespace

EFI_STATUS MountHostFolder(Platform &platform, const std::string &folder, const FolderVolumeOptions &options,
                           MountedVolume *out) {
  return DevicesOf(platform).MountFolder(folder, options, out);
}

// Everything but kind and port keeps its default, including the 256 MiB size and the derived
// partition GUID.
EFI_STATUS MountHostFolder(Platform &platform, const std::string &folder, DevicePathKind kind, UINT16 port,
                           MountedVolume *out) {
  FolderVolumeOptions options;
  options.kind = kind;
  options.port = port;
  return MountHostFolder(platform, folder, options, out);
}

EFI_STATUS AttachDiskImage(Platform &platform, const std::string &path, const DiskImageOptions &options,
                           AttachedDisk *out) {
  return DevicesOf(platform).AttachImage(path, options, out);
}

}  // namespace vexo::host
