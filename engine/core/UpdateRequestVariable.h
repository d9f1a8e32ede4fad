// "EnterGlimUpdate": set when the next boot is to open the update utility at once (the
// internet update asks for it before the reboot that turns the network stack on); the boot
// flow and the graphical setup read it, the utility clears it on entry.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID kEnterGlimUpdateGuid = {
    0x96569704, 0xfcf8, 0x4d11, {0x99, 0x72, 0x95, 0xc0, 0xe1, 0xff, 0x65, 0xb7}};

}  // namespace vexo
