// Bounded measurement of device paths handed to the platform.
#pragma once

#include <uefi/DevicePath.h>

#include <optional>

namespace vexo::host {

// Longest device path the platform walks, end node included.
inline constexpr UINTN kMaxDevicePathBytes = 64 * 1024;

// Bytes of the path before its end-of-entire-path node, or nullopt when a node is shorter than
// its header or the path runs past kMaxDevicePathBytes without an end.
std::optional<UINTN> DevicePathSizeWithoutEnd(const EFI_DEVICE_PATH_PROTOCOL *path);

}  // namespace vexo::host
