// Device Path To Text over the driver's shared device-path formatter; results are pool strings.
#include "lib/DevicePathLib.h"
#include "hii/HiiHost.h"

namespace vexo::host {

// The call carries no This pointer, so the host that allocates the result comes from current_. A
// node shorter than its own 4-byte header is refused before the formatter reads it.
CHAR16 *EFIAPI HiiHost::NodeToText(CONST EFI_DEVICE_PATH_PROTOCOL *DeviceNode, BOOLEAN DisplayOnly,
                                   BOOLEAN AllowShortcuts) {
  if (DeviceNode == nullptr || current_ == nullptr || DevicePathNodeLength(DeviceNode) < 4) return nullptr;
  EFI_STRING out = nullptr;
  return EFI_ERROR(current_->PoolString(FormatDevicePathNode(DeviceNode), &out)) ? nullptr : out;
}

CHAR16 *EFIAPI HiiHost::PathToText(CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath, BOOLEAN DisplayOnly,
                                   BOOLEAN AllowShortcuts) {
  // A path whose size comes out as 0 gives null here, not an empty text.
  if (DevicePath == nullptr || current_ == nullptr || DevicePathSize(DevicePath) == 0) return nullptr;
  EFI_STRING out = nullptr;
  return EFI_ERROR(current_->PoolString(FormatDevicePath(DevicePath), &out)) ? nullptr : out;
}

}  // namespace vexo::host
