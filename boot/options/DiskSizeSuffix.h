// The size suffix of boot options on disks (" (%dMB) ") and the whole disk of a partition.
#pragma once

#include <uefi/DevicePath.h>

#include <string>

namespace vexo {

// For a handle whose Block I/O media is a logical partition: the Block I/O handle reached by
// cutting nodes off its device path until one is no partition; else Handle itself.
EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE Handle);

// " (<n>MB) " for the disk behind Path (media present, block size not 0xFFFF); empty when none.
std::u16string DiskSizeSuffix(const EFI_DEVICE_PATH_PROTOCOL *Path);

// Appends the suffix to a boot option's description when its path reaches a disk through an
// ATAPI, USB, SATA or NVMe node (trailing blanks of the description are cut first). PathSize
// bounds the walk.
VOID AppendDiskSizeSuffix(std::u16string *Description, const EFI_DEVICE_PATH_PROTOCOL *Path, UINTN PathSize);

}  // namespace vexo
