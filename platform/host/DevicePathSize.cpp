/*
 * Walks a device path node by node, adding up the lengths until the end node.
 */
#include "DevicePathSize.h"

namespace vexo::host {

std::optional<UINTN> DevicePathSizeWithoutEnd(const EFI_DEVICE_PATH_PROTOCOL *path) {
  if (path == nullptr) {
    return std::nullopt;
  }
  const auto *bytes = reinterpret_cast<const UINT8 *>(path);
  UINTN offset = 0;
  while (offset + sizeof(EFI_DEVICE_PATH_PROTOCOL) <= kMaxDevicePathBytes) {
    const auto *node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(bytes + offset);
    if (IsDevicePathEnd(node)) {
      return offset;
    }
    UINT16 length = DevicePathNodeLength(node);
    // A length below the header size, zero above all, could keep the walk from moving on to a next
    // node.
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
      return std::nullopt;
    }
    offset += length;
  }
  return std::nullopt;
}

}  // namespace vexo::host
