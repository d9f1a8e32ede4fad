// The stored form of update images that the build tools write and the driver reads: which
// firmware file carries the image's flash driver (the image-capsule header is in
// uefi/Capsule.h).
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// The firmware file of an update image whose PE32 section is its flash driver.
inline constexpr EFI_GUID FLASH_DRIVER_FILE_GUID = {
    0x97af1d95, 0x203c, 0x42de, {0x8d, 0x6b, 0xd1, 0x3e, 0xb7, 0xe5, 0xa5, 0x5a}};

}  // namespace vexo
