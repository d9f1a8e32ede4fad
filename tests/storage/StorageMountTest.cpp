/*
 * Checks what appears in the handle database when a host folder or a disk image is attached as a
 * storage device. A folder becomes a disk with one partition whose file system serves the folder;
 * an image gets a handle for each partition in its GPT. The tests look up protocols on those
 * handles, compare the device paths as text, and read and write through the block, disk and file
 * interfaces. Results are also checked against the image file on the host.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PlatformFixture.h"
#include "TempFolder.h"
#include "lib/DevicePathLib.h"
#include "lib/Utf16.h"
#include "storage/Storage.h"

using namespace vexo;
using namespace vexo::host;
using namespace vexo::test;

namespace {

constexpr EFI_GUID kDisk = {0xaaaa0000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kEsp = {0xe5e5e5e5, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kData = {0xdadadada, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class StorageMount : public PlatformFixture {
 protected:
  template <class T>
  T *Protocol(EFI_HANDLE handle, EFI_GUID guid) {
    VOID *iface = nullptr;
    return EFI_ERROR(bs()->HandleProtocol(handle, &guid, &iface)) ? nullptr : static_cast<T *>(iface);
  }
  std::string PathText(EFI_HANDLE handle) {
    return Utf16ToUtf8(FormatDevicePath(Protocol<EFI_DEVICE_PATH_PROTOCOL>(handle, EFI_DEVICE_PATH_PROTOCOL_GUID)));
  }
  UINTN HandleCount(EFI_GUID guid) {
    UINTN count = 0;
    EFI_HANDLE *handles = nullptr;
    // The service allocates the handle array and the caller has to free it. Finding no handle is
    // reported as an error, which counts as 0 here.
    if (EFI_ERROR(bs()->LocateHandleBuffer(ByProtocol, &guid, nullptr, &count, &handles))) return 0;
    bs()->FreePool(handles);
    return count;
  }
  TempFolder files_;
};

TEST_F(StorageMount, FolderBecomesAPartitionWithAFileSystem) {
  files_.Write("EFI/BOOT/BOOTX64.EFI", "loader");
  MountedVolume usb, sata;
  ASSERT_EQ(MountHostFolder(platform(), files_.Path(), DevicePathKind::Usb, 2, &usb), EFI_SUCCESS);
  // The same folder may back two devices at once.
  ASSERT_EQ(MountHostFolder(platform(), files_.Path(), DevicePathKind::Sata, 1, &sata), EFI_SUCCESS);

  EXPECT_EQ(PathText(usb.disk), "PciRoot(0x0)/Pci(0x14,0x0)/USB(0x2,0x0)");
  // rfind with position 0 tests for a prefix; the rest of the HD node holds a partition GUID that
  // the test does not fix.
  EXPECT_EQ(PathText(usb.partition).rfind("PciRoot(0x0)/Pci(0x14,0x0)/USB(0x2,0x0)/HD(1,GPT,", 0), 0u);
  EXPECT_EQ(PathText(sata.disk), "PciRoot(0x0)/Pci(0x11,0x0)/Sata(0x1,0x0,0x0)");
  EXPECT_EQ(HandleCount(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID), 2u);
  // Each mount adds a disk and a partition handle and both carry block I/O, so two mounts give 4.
  // The file system sits on the partition alone, which gives 2.
  EXPECT_EQ(HandleCount(EFI_BLOCK_IO_PROTOCOL_GUID), 4u);

  auto *diskIo = Protocol<EFI_BLOCK_IO_PROTOCOL>(usb.disk, EFI_BLOCK_IO_PROTOCOL_GUID);
  auto *partIo = Protocol<EFI_BLOCK_IO_PROTOCOL>(usb.partition, EFI_BLOCK_IO_PROTOCOL_GUID);
  ASSERT_NE(diskIo, nullptr);
  ASSERT_NE(partIo, nullptr);
  EXPECT_TRUE(diskIo->Media->RemovableMedia);
  EXPECT_FALSE(diskIo->Media->LogicalPartition);
  EXPECT_TRUE(partIo->Media->LogicalPartition);
  // LastBlock is the number of the last block, so the count is one more. The disk shows 256 MiB,
  // whatever the folder holds.
  EXPECT_EQ((diskIo->Media->LastBlock + 1) * diskIo->Media->BlockSize, 256ull << 20);
  EXPECT_FALSE(Protocol<EFI_BLOCK_IO_PROTOCOL>(sata.disk, EFI_BLOCK_IO_PROTOCOL_GUID)->Media->RemovableMedia);

  // The file system on the partition handle serves the folder.
  auto *sfs = Protocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(usb.partition, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID);
  ASSERT_NE(sfs, nullptr);
  EFI_FILE_PROTOCOL *root = nullptr, *file = nullptr;
  ASSERT_EQ(sfs->OpenVolume(sfs, &root), EFI_SUCCESS);
  EXPECT_EQ(root->Open(root, &file, const_cast<CHAR16 *>(u"\\efi\\boot\\bootx64.efi"), EFI_FILE_MODE_READ, 0),
            EFI_SUCCESS);
  file->Close(file);
  root->Close(root);

  // The short form of the partition's path finds it again.
  auto *partPath = Protocol<EFI_DEVICE_PATH_PROTOCOL>(usb.partition, EFI_DEVICE_PATH_PROTOCOL_GUID);
  // The short form keeps just the partition's HD node and adds the file path, leaving out the
  // controller and disk nodes. That lets a boot entry match after the disk moves to another port.
  auto shortForm = MakeFileDevicePath(LastDevicePathNode(partPath) == nullptr ? nullptr
                                          : AsDevicePath(AppendDevicePathNode(nullptr, LastDevicePathNode(partPath))),
                                      u"\\EFI\\BOOT\\BOOTX64.EFI");
  EXPECT_TRUE(MatchHardDriveShortForm(AsDevicePath(shortForm), partPath));

  auto *devices = platform().Find<StorageDevices>();
  ASSERT_NE(devices, nullptr);
  ASSERT_EQ(devices->Remove(usb.disk), EFI_SUCCESS);
  // Removing the disk took its partition's file system along; the SATA mount of the same folder is
  // untouched.
  EXPECT_EQ(HandleCount(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID), 1u);
}

TEST_F(StorageMount, DiskImageGetsAHandlePerPartition) {
  const std::string image = files_ / "disk.img";
  ASSERT_EQ(WriteGptImage(image, 512, 0x2800, kDisk,
                          {{EFI_PART_TYPE_EFI_SYSTEM_PART_GUID, kEsp, 0x800, 0x17ff, u"EFI system"},
                           {kEsp /*any type*/, kData, 0x1800, 0x1fff, u"data"}}),
            EFI_SUCCESS);
  // A marker in the data partition's first block.
  {
    // Opening with both in and out keeps the image's content; out alone would empty the file.
    std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0x1800 * 512);
    f << "VEXO-DATA";
  }
  files_.Write("esp/EFI/BOOT/BOOTX64.EFI", "loader");
  DiskImageOptions options;
  options.kind = DevicePathKind::Nvme;
  // The key is the partition number, which starts at 1, while disk.partitions is indexed from 0.
  // The folder therefore shows up on partitions[0].
  options.partitionFolders[1] = files_ / "esp";
  AttachedDisk disk;
  ASSERT_EQ(AttachDiskImage(platform(), image, options, &disk), EFI_SUCCESS);
  ASSERT_EQ(disk.partitions.size(), 2u);

  EXPECT_EQ(PathText(disk.disk), "PciRoot(0x0)/Pci(0x1,0x1)/Pci(0x0,0x0)/NVMe(0x1,56-45-58-4F-00-00-00-00)");
  // The HD node ends with the start and the length in blocks: 0x17ff - 0x800 + 1 = 0x1000.
  EXPECT_EQ(PathText(disk.partitions[0]), PathText(disk.disk) + "/HD(1,GPT,E5E5E5E5-0001-0002-0304-05060708090A,0x800,0x1000)");
  EXPECT_EQ(PathText(disk.partitions[1]), PathText(disk.disk) + "/HD(2,GPT,DADADADA-0001-0002-0304-05060708090A,0x1800,0x800)");
  EXPECT_NE(Protocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(disk.partitions[0], EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID), nullptr);
  // No folder was given for partition 2, so it offers blocks but no file system.
  EXPECT_EQ(Protocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(disk.partitions[1], EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID), nullptr);

  // Block and byte reads on the partition start at its first block and stop at its end.
  auto *blockIo = Protocol<EFI_BLOCK_IO_PROTOCOL>(disk.partitions[1], EFI_BLOCK_IO_PROTOCOL_GUID);
  auto *diskIo = Protocol<EFI_DISK_IO_PROTOCOL>(disk.partitions[1], EFI_DISK_IO_PROTOCOL_GUID);
  ASSERT_NE(blockIo, nullptr);
  ASSERT_NE(diskIo, nullptr);
  // Blocks are numbered from the partition's start: 0x1fff - 0x1800 = 0x7ff.
  EXPECT_EQ(blockIo->Media->LastBlock, 0x7ffu);
  char block[512];
  ASSERT_EQ(blockIo->ReadBlocks(blockIo, blockIo->Media->MediaId, 0, sizeof(block), block), EFI_SUCCESS);
  EXPECT_EQ(std::string(block, 9), "VEXO-DATA");
  char bytes[4];
  // Disk I/O takes byte offsets that need not be aligned to blocks; offset 5 in "VEXO-DATA" is the
  // "D".
  ASSERT_EQ(diskIo->ReadDisk(diskIo, blockIo->Media->MediaId, 5, 4, bytes), EFI_SUCCESS);
  EXPECT_EQ(std::string(bytes, 4), "DATA");
  // Two blocks starting at the last one would run one block past the partition. On the whole disk
  // those blocks exist, so the limit must be the partition's own.
  EXPECT_EQ(blockIo->ReadBlocks(blockIo, blockIo->Media->MediaId, 0x7ff, 1024, block), EFI_INVALID_PARAMETER);
  // A block read has to be a multiple of the block size, and 100 is not a multiple of 512.
  EXPECT_EQ(blockIo->ReadBlocks(blockIo, blockIo->Media->MediaId, 0, 100, block), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(blockIo->ReadBlocks(blockIo, blockIo->Media->MediaId + 1, 0, 512, block), EFI_MEDIA_CHANGED);
  // Starts 2 bytes before the partition's end and asks for 4.
  EXPECT_EQ(diskIo->ReadDisk(diskIo, blockIo->Media->MediaId, 0x800 * 512 - 2, 4, bytes), EFI_INVALID_PARAMETER);

  // Writes through the partition land in the image at the partition's offset.
  std::memcpy(block, "CHANGED!", 8);
  // Block 1 of the partition is block 0x1800 + 1 = 0x1801 of the image. The disk is still attached
  // when the file is read back, so the write must reach the host file without a detach.
  ASSERT_EQ(blockIo->WriteBlocks(blockIo, blockIo->Media->MediaId, 1, sizeof(block), block), EFI_SUCCESS);
  std::ifstream f(image, std::ios::binary);
  f.seekg(0x1801 * 512);
  char back[8];
  f.read(back, 8);
  EXPECT_EQ(std::string(back, 8), "CHANGED!");
}

TEST_F(StorageMount, RefusesMissingFoldersAndImages) {
  MountedVolume volume;
  AttachedDisk disk;
  EXPECT_EQ(MountHostFolder(platform(), files_ / "none", DevicePathKind::Usb, 0, &volume), EFI_NOT_FOUND);
  EXPECT_EQ(AttachDiskImage(platform(), files_ / "none.img", {}, &disk), EFI_NOT_FOUND);
  // A file without a partition table is a disk without partitions.
  files_.Write("blank.img", std::string(64 * 512, '\0'));
  // Attaching succeeds although no GPT is found, so a caller must be ready for an empty partition
  // list.
  ASSERT_EQ(AttachDiskImage(platform(), files_ / "blank.img", {}, &disk), EFI_SUCCESS);
  EXPECT_TRUE(disk.partitions.empty());
}

}  // namespace
