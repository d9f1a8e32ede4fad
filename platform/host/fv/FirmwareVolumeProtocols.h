// Firmware Volume 2 and Firmware Volume Block 2 over a firmware volume image held in memory,
// with the volume's device path on its handle.
#pragma once

#include "Platform.h"

#include <vector>

namespace vexo::host {

// Checks the volume, copies it into the platform and installs FV2, FVB2 and the device path
// (a firmware-volume node for a named volume, a memory-mapped node otherwise) on a new handle.
// Also installs the Decompress and LZMA extraction protocols the first time.
EFI_STATUS InstallFirmwareVolume(Platform &platform, std::vector<UINT8> bytes, EFI_HANDLE *fvHandle);

}  // namespace vexo::host
