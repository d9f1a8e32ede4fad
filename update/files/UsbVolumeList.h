// The one global list of file-system volumes, with the USB ones marked, and their display
// names ("fs%d:\" and the sized forms). Shared by the update utility, the settings profiles
// and the screen capture; its owners build it when they start and free it when they end.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct UsbVolumeList {
  UINT64 VolumeCount;            // Simple File System handles found (all volumes)
  UINT64 UsbVolumeCount;         // of those, the USB volumes
  UINT64 *UsbVolumeIndex;        // i-th USB volume -> its position among all volumes
  UINT8 *IsUsbVolume;            // per volume: 1 USB, 0 other
  EFI_HANDLE *VolumeHandles;     // per volume: the handle carrying Simple File System
  CHAR16 **VolumeNames;          // per volume: "fs%d:\"
  CHAR16 **VolumeSizedNames;     // per volume: "fs%d:\ [%d MB]"
  CHAR16 **UsbVolumeNames;       // per USB volume: its VolumeNames text
  CHAR16 **UsbVolumeSizedNames;  // per USB volume: "fs%d:\ [%s %d MB]" with the USB counter
};

extern UsbVolumeList gUsbVolumeList;

// Frees whatever the global list holds, then enumerates into it. EFI_UNSUPPORTED when no
// volume exists (the caller frees the list and gives up).
EFI_STATUS BuildUsbVolumeList();
// Zeroes both counts and frees every array and string of the global list. Returns 0.
EFI_STATUS FreeUsbVolumeList();
// Fills List from the Simple File System handles; FALSE when there are none (or the handle
// array cannot be copied).
BOOLEAN EnumerateFileSystems(UsbVolumeList *List);
// Whether a volume's device path marks it as USB: a USB messaging node before any other
// messaging node, and no CD-ROM media node after it.
BOOLEAN IsUsbDevicePath(const EFI_DEVICE_PATH_PROTOCOL *Path);

}  // namespace vexo
