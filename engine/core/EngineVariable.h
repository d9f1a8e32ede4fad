// The engine's own variable "OzrVynSetup": the two 40-byte password fields and the quiet-boot
// byte at 80.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID kEngineSetupVariableGuid = {
    0xc811fa38, 0x42c8, 0x4579, {0xa9, 0xbb, 0x60, 0xe9, 0x4e, 0xdd, 0xfb, 0x34}};

}  // namespace vexo
