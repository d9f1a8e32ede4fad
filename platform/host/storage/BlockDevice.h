// Block I/O and Disk I/O over a byte range of a host image file: a whole disk or one of its
// partitions. A device without an image behind it (the disk of a folder volume) has no media
// access: its blocks read as zeros and writes are refused with EFI_WRITE_PROTECTED, while the
// media record still reports its size (the boot list shows it).
#pragma once

#include <uefi/BlockIo.h>
#include <uefi/DiskIo.h>

#include <memory>
#include <string>

namespace vexo::host {

// An open host image file shared by a disk and its partitions.
class ImageFile {
 public:
  static EFI_STATUS Open(const std::string &path, bool readOnly, std::shared_ptr<ImageFile> *out);
  ~ImageFile();
  UINT64 Size() const { return size_; }
  bool ReadOnly() const { return readOnly_; }
  EFI_STATUS ReadAt(UINT64 offset, UINTN size, void *buffer) const;
  EFI_STATUS WriteAt(UINT64 offset, UINTN size, const void *buffer);
  EFI_STATUS Sync();

 private:
  ImageFile(int fd, UINT64 size, bool readOnly) : fd_(fd), size_(size), readOnly_(readOnly) {}
  int fd_;
  UINT64 size_;
  bool readOnly_;
};

struct BlockDeviceGeometry {
  UINT32 blockSize = 512;
  EFI_LBA firstBlock = 0;  // offset of the range in the image, in blocks
  EFI_LBA blockCount = 0;
  bool removable = false;
  bool logicalPartition = false;
  bool readOnly = false;
  UINT32 mediaId = 1;
};

class BlockDevice {
 public:
  // image may be null: no media access (see above).
  BlockDevice(std::shared_ptr<ImageFile> image, const BlockDeviceGeometry &geometry);
  BlockDevice(const BlockDevice &) = delete;
  BlockDevice &operator=(const BlockDevice &) = delete;

  EFI_BLOCK_IO_PROTOCOL *BlockIo() { return &blockIo_.protocol; }
  EFI_DISK_IO_PROTOCOL *DiskIo() { return &diskIo_.protocol; }
  EFI_BLOCK_IO_MEDIA &Media() { return media_; }
  UINT64 ByteSize() const { return (media_.LastBlock + 1) * media_.BlockSize; }

 private:
  struct BlockIoBox {
    EFI_BLOCK_IO_PROTOCOL protocol;
    BlockDevice *owner;
  };
  struct DiskIoBox {
    EFI_DISK_IO_PROTOCOL protocol;
    BlockDevice *owner;
  };
  static EFI_STATUS EFIAPI Reset(EFI_BLOCK_IO_PROTOCOL *This, BOOLEAN ExtendedVerification);
  static EFI_STATUS EFIAPI ReadBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize,
                                      VOID *Buffer);
  static EFI_STATUS EFIAPI WriteBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize,
                                       VOID *Buffer);
  static EFI_STATUS EFIAPI FlushBlocks(EFI_BLOCK_IO_PROTOCOL *This);
  static EFI_STATUS EFIAPI ReadDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset, UINTN BufferSize,
                                    VOID *Buffer);
  static EFI_STATUS EFIAPI WriteDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset, UINTN BufferSize,
                                     VOID *Buffer);
  // Checks media and range for a byte access inside the device.
  EFI_STATUS CheckAccess(UINT32 mediaId, UINT64 offset, UINTN size, const VOID *buffer) const;
  EFI_STATUS ReadBytes(UINT64 offset, UINTN size, VOID *buffer) const;
  EFI_STATUS WriteBytes(UINT64 offset, UINTN size, const VOID *buffer);

  std::shared_ptr<ImageFile> image_;
  UINT64 imageOffset_;
  EFI_BLOCK_IO_MEDIA media_{};
  BlockIoBox blockIo_;
  DiskIoBox diskIo_;
};

}  // namespace vexo::host
