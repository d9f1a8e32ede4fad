// The icon class of a boot option on the boot page, by its device path: a legacy (BBS) path by
// its device type, an EFI path by whether it reaches a CD-ROM.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/Uefi.h>

namespace vexo::pages {

enum class BootOptionKind : UINT8 { Floppy = 1, Other = 2, CdRom = 3, Usb = 5 };

// Of a path (null: Other). A BBS node's device type is read only when the node holds it.
BootOptionKind BootOptionKindOfPath(const EFI_DEVICE_PATH_PROTOCOL *Path);
// Of the boot option with the number (Other when there is none).
BootOptionKind GetBootOptionKind(UINT16 OptionNumber);

}  // namespace vexo::pages
