// Reads the bytes of an image named by a device path from the device that serves it: a Simple
// File System volume (the rest of the path is one or more file-path nodes) or, without one, a
// Load File 2 (not a boot selection) or Load File device, as UEFI's LoadImage does.
#pragma once

#include <uefi/Tables.h>

#include <vector>

namespace vexo::host {

// Largest image the loader reads from a device into memory.
inline constexpr UINT64 kMaxDeviceImageBytes = 64ull << 20;

struct DeviceImage {
  EFI_HANDLE device = nullptr;      // the volume or Load File handle
  std::vector<UINT8> filePath;      // the path after that device, end node included
  std::vector<UINT8> bytes;
};

// EFI_NOT_FOUND when no such device or file exists, or the path names a volume without a
// file; EFI_INVALID_PARAMETER for a malformed path; the device's error status otherwise.
EFI_STATUS ReadImageFromDevice(EFI_BOOT_SERVICES *bs, BOOLEAN bootPolicy, const EFI_DEVICE_PATH_PROTOCOL *path,
                               DeviceImage *out);

}  // namespace vexo::host
