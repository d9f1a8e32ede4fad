// Deleting boot and driver options from the setup's option pages.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Removes a boot option from the boot list and the working "BootOrder", deletes its Boot####
// and shows "Boot Option Deleted Successfully". A legacy option is never deleted.
EFI_STATUS DeleteBootOption(UINT16 Number);
// The same for a driver option, "DriverOrder" and Driver####.
EFI_STATUS DeleteDriverOption(UINT16 Number);

}  // namespace vexo
