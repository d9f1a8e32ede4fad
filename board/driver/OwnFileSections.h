// Reading the sections of an image's own firmware-volume file, as a driver does: Loaded Image,
// the FV2 of its device, the file named by the FvFile node of its file path.
#pragma once

#include <uefi/FirmwareSection.h>
#include <uefi/Uefi.h>

#include <vector>

namespace vexo::board {

// The Instance-th section of Type in File of the volume on FvHandle.
EFI_STATUS ReadFileSection(EFI_BOOT_SERVICES *bs, EFI_HANDLE fvHandle, const EFI_GUID &file, EFI_SECTION_TYPE type,
                           UINTN instance, std::vector<UINT8> *out);
// The Instance-th section of Type in the image's own file.
EFI_STATUS ReadOwnSection(EFI_BOOT_SERVICES *bs, EFI_HANDLE imageHandle, EFI_SECTION_TYPE type, UINTN instance,
                          std::vector<UINT8> *out);

}  // namespace vexo::board
