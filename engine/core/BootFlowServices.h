// What start-up needs of the boot flow: the post-manager interface, the console
// notifications and the boot-logo table refresh.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID POST_MANAGER_PROTOCOL_GUID = {
    0x8a91b1e1, 0x56c7, 0x4adc, {0xab, 0xeb, 0x1c, 0x2c, 0xa1, 0x72, 0x9e, 0xff}};

// The post-manager protocol's table of 18 routines, or nullptr while there is none.
VOID *PostManagerInterface();

// Registers the console notifications (Graphics Output, console control, text in and out,
// pointer); the status of the Graphics Output registration.
EFI_STATUS RegisterConsoleNotifications();

// Marks the installed boot-logo table as no longer displayed and re-installs it.
VOID InvalidateBootLogoTable();

}  // namespace vexo
