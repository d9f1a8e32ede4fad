// Names of drives for the setup screens: the name the drive's driver gives it, the board port
// or slot it sits in, and the descriptions of boot options on hard-drive partitions.
#pragma once

#include <uefi/Uefi.h>

#include <string>

namespace vexo {

// The name the managing driver of the disk (else of a parent handle) gives it, without
// trailing blanks, at most 99 characters; empty when none.
std::u16string GetDriveName(EFI_HANDLE Disk);
// 0-7 SATA port index, kBoardPortM2 for the M.2 slot, kBoardPortUnknown when not known.
UINT16 GetBoardSataPort(EFI_HANDLE Disk);
// The description naming the drive and its port for a hard-drive short-form path; empty when
// the description stays as it is.
std::u16string BootOptionDisplayName(const EFI_DEVICE_PATH_PROTOCOL *Path, const std::u16string &Description);

// Compact one-line text of a path for the driver-health messages; empty for an invalid path.
std::u16string DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL *Path);

}  // namespace vexo
