// A USB device identity for a simulated USB disk: USB I/O on the disk handle (device
// descriptor, serial-number string) and the partition recorded as a controller of its Disk
// I/O, as the USB mass-storage and partition drivers leave them on a real board. Boot options
// with USB class or USB WWID short forms find their disk through it.
#pragma once

#include <uefi/UsbIo.h>

#include <memory>
#include <string>
#include <vector>

#include "storage/Storage.h"

namespace vexo::host {

struct UsbIdentityOptions {
  UINT16 vendorId = 0x1d6b;
  UINT16 productId = 0x0104;
  UINT8 deviceClass = 0;  // defined at the interface, as mass-storage sticks report it
  UINT8 deviceSubClass = 0;
  UINT8 deviceProtocol = 0;
  std::u16string serialNumber;  // empty: the device has no serial-number string
};

// Installs the identity on volume.disk; the platform keeps it for the boot.
EFI_STATUS AttachUsbIdentity(Platform &platform, const MountedVolume &volume, const UsbIdentityOptions &options);

}  // namespace vexo::host
