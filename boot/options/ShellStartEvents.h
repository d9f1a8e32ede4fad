// The two notifications that see a shell being started by a launched image, so the boot
// screen is cleared before the shell draws.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID kUefiShellProtocolGuid = {
    0x6302d008, 0x7f9b, 0x4f30, {0x87, 0xac, 0x60, 0xc9, 0xfe, 0xf5, 0xda, 0x4e}};
inline constexpr EFI_GUID kShellInterfaceGuid = {
    0x47c7b223, 0xc42a, 0x11d2, {0x8e, 0x57, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

// Registers the notifications for the UEFI Shell protocol and the EFI 1.1 shell interface.
VOID RegisterShellStartEvents();
// Closes whichever of them is still open.
VOID CloseShellStartEvents();
// Forgets both without closing (a new platform: the old events are gone).
VOID ResetShellStartState();

}  // namespace vexo
