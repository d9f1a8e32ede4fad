// The firmware update utility as the graphical session starts it.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::update {

// Runs the utility until the user leaves it (a completed update resets the system itself).
EFI_STATUS StartFlashUtility(UINTN Reserved1, UINTN Reserved2, UINTN Reserved3);

}  // namespace vexo::update
