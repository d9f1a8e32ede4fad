// Sections of the driver's own firmware file: the FV file its image was loaded from (Loaded
// Image's device handle carries Firmware Volume 2, its file path names the file).
#pragma once

#include <uefi/FirmwareVolume2.h>

namespace vexo {

// The FV file name in a device path; FALSE when the path names none.
BOOLEAN FvFileNameOfPath(const EFI_DEVICE_PATH_PROTOCOL *Path, EFI_GUID *Name);

// Reads the Instance-th section of Type from the image's own file into a pool block the caller
// frees. EFI_NOT_FOUND when the image was not loaded from a firmware volume file.
EFI_STATUS ReadOwnFileSection(EFI_BOOT_SERVICES *BootServices, EFI_HANDLE ImageHandle, EFI_SECTION_TYPE Type,
                              UINTN Instance, VOID **Section, UINTN *Size);

}  // namespace vexo
