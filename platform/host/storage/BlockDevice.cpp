/*
 * Answers Block I/O and Disk I/O calls from a range of a host file. A protocol call recovers its
 * device from the box around This, checks the request against the device's own size, and hands it
 * on as bytes to ReadBytes or WriteBytes, which add the range's offset and use the shared
 * ImageFile. The boxes are found by casting, so protocol must stay their first member.
 */
#include "storage/BlockDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexo::host {

EFI_STATUS ImageFile::Open(const std::string &path, bool readOnly, std::shared_ptr<ImageFile> *out) {
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? EFI_NOT_FOUND : EFI_ACCESS_DENIED;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return EFI_UNSUPPORTED;
  }
  // From here the object owns the descriptor, which closes when the last device sharing the file
  // lets go.
  out->reset(new ImageFile(fd, (UINT64)st.st_size, readOnly));
  return EFI_SUCCESS;
}

ImageFile::~ImageFile() { ::close(fd_); }

EFI_STATUS ImageFile::ReadAt(UINT64 offset, UINTN size, void *buffer) const {
  UINTN done = 0;
  while (done < size) {
    // The explicit offset leaves the shared file position alone, so devices on one descriptor do
    // not disturb each other. A short read continues where it stopped; end of file is an error, as
    // the caller expects a full buffer.
    ssize_t n = pread(fd_, (UINT8 *)buffer + done, size - done, (off_t)(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return EFI_DEVICE_ERROR;
    done += (UINTN)n;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ImageFile::WriteAt(UINT64 offset, UINTN size, const void *buffer) {
  if (readOnly_) return EFI_WRITE_PROTECTED;
  UINTN done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd_, (const UINT8 *)buffer + done, size - done, (off_t)(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A failure partway leaves the bytes before it written.
    if (n <= 0) return EFI_DEVICE_ERROR;
    done += (UINTN)n;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ImageFile::Sync() { return readOnly_ || fsync(fd_) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR; }

BlockDevice::BlockDevice(std::shared_ptr<ImageFile> image, const BlockDeviceGeometry &g)
    : image_(std::move(image)), imageOffset_(g.firstBlock * g.blockSize) {
  media_.MediaId = g.mediaId;
  media_.RemovableMedia = g.removable;
  media_.MediaPresent = TRUE;
  media_.LogicalPartition = g.logicalPartition;
  // A device can be stricter than its image, never looser.
  media_.ReadOnly = g.readOnly || (image_ && image_->ReadOnly());
  media_.BlockSize = g.blockSize;
  media_.IoAlign = 0;
  // The last index, not the count: 100 blocks give 99. The test keeps a count of 0 from wrapping.
  media_.LastBlock = g.blockCount ? g.blockCount - 1 : 0;
  media_.LogicalBlocksPerPhysicalBlock = 1;
  blockIo_.protocol = {EFI_BLOCK_IO_PROTOCOL_REVISION2, &media_, Reset, ReadBlocks, WriteBlocks, FlushBlocks};
  blockIo_.owner = this;
  diskIo_.protocol = {EFI_DISK_IO_PROTOCOL_REVISION, ReadDisk, WriteDisk};
  diskIo_.owner = this;
}

EFI_STATUS BlockDevice::CheckAccess(UINT32 mediaId, UINT64 offset, UINTN size, const VOID *buffer) const {
  if (!media_.MediaPresent) return EFI_NO_MEDIA;
  if (mediaId != media_.MediaId) return EFI_MEDIA_CHANGED;
  if (size != 0 && buffer == nullptr) return EFI_INVALID_PARAMETER;
  // Comparing with the remainder avoids overflow in offset + size: on a 1024-byte device, offset
  // 512 allows up to 512 bytes.
  if (offset > ByteSize() || size > ByteSize() - offset) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

// Makes no range check itself; without CheckAccess first, a partition could reach its neighbours'
// bytes in the image.
EFI_STATUS BlockDevice::ReadBytes(UINT64 offset, UINTN size, VOID *buffer) const {
  if (size == 0) return EFI_SUCCESS;
  if (!image_) {
    std::memset(buffer, 0, size);
    return EFI_SUCCESS;
  }
  return image_->ReadAt(imageOffset_ + offset, size, buffer);
}

EFI_STATUS BlockDevice::WriteBytes(UINT64 offset, UINTN size, const VOID *buffer) {
  if (!image_ || media_.ReadOnly) return EFI_WRITE_PROTECTED;
  if (size == 0) return EFI_SUCCESS;
  return image_->WriteAt(imageOffset_ + offset, size, buffer);
}

EFI_STATUS EFIAPI BlockDevice::Reset(EFI_BLOCK_IO_PROTOCOL *This, BOOLEAN) {
  return This ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI BlockDevice::ReadBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba,
                                          UINTN BufferSize, VOID *Buffer) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  BlockDevice *d = reinterpret_cast<BlockIoBox *>(This)->owner;
  if (BufferSize % d->media_.BlockSize != 0) return EFI_BAD_BUFFER_SIZE;
  // Tested before the multiplication, which a huge Lba could wrap into an offset that looks valid.
  if (Lba > d->media_.LastBlock) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = d->CheckAccess(MediaId, Lba * d->media_.BlockSize, BufferSize, Buffer);
  if (EFI_ERROR(status)) return status;
  return d->ReadBytes(Lba * d->media_.BlockSize, BufferSize, Buffer);
}

EFI_STATUS EFIAPI BlockDevice::WriteBlocks(EFI_BLOCK_IO_PROTOCOL *This, UINT32 MediaId, EFI_LBA Lba,
                                           UINTN BufferSize, VOID *Buffer) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  BlockDevice *d = reinterpret_cast<BlockIoBox *>(This)->owner;
  // Protection is answered before the size, range and media checks, so even a malformed write gets
  // EFI_WRITE_PROTECTED.
  if (d->media_.ReadOnly || !d->image_) return EFI_WRITE_PROTECTED;
  if (BufferSize % d->media_.BlockSize != 0) return EFI_BAD_BUFFER_SIZE;
  if (Lba > d->media_.LastBlock) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = d->CheckAccess(MediaId, Lba * d->media_.BlockSize, BufferSize, Buffer);
  if (EFI_ERROR(status)) return status;
  return d->WriteBytes(Lba * d->media_.BlockSize, BufferSize, Buffer);
}

EFI_STATUS EFIAPI BlockDevice::FlushBlocks(EFI_BLOCK_IO_PROTOCOL *This) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  BlockDevice *d = reinterpret_cast<BlockIoBox *>(This)->owner;
  return d->image_ ? d->image_->Sync() : EFI_SUCCESS;
}

EFI_STATUS EFIAPI BlockDevice::ReadDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset,
                                        UINTN BufferSize, VOID *Buffer) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  BlockDevice *d = reinterpret_cast<DiskIoBox *>(This)->owner;
  // No block-size check here: Disk I/O may start and end inside a block.
  EFI_STATUS status = d->CheckAccess(MediaId, Offset, BufferSize, Buffer);
  if (EFI_ERROR(status)) return status;
  return d->ReadBytes(Offset, BufferSize, Buffer);
}

EFI_STATUS EFIAPI BlockDevice::WriteDisk(EFI_DISK_IO_PROTOCOL *This, UINT32 MediaId, UINT64 Offset,
                                         UINTN BufferSize, VOID *Buffer) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  BlockDevice *d = reinterpret_cast<DiskIoBox *>(This)->owner;
  if (d->media_.ReadOnly || !d->image_) return EFI_WRITE_PROTECTED;
  EFI_STATUS status = d->CheckAccess(MediaId, Offset, BufferSize, Buffer);
  if (EFI_ERROR(status)) return status;
  // A partial block needs no read first, since pwrite changes just the bytes given.
  return d->WriteBytes(Offset, BufferSize, Buffer);
}

}  // namespace vexo::host
