// The firmware update utility as the graphical session starts it.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::update {

// Builds and shows the utility's pages (they run in the graphical main loop), clears
// "EnterGlimUpdate" and returns the status of that write.
EFI_STATUS StartFlashUtility(UINTN Reserved1, UINTN Reserved2, UINTN Reserved3);
// At the end of a session: the utility's pages, its folder and list lines go.
VOID ReleaseFlashUtilityPages();

}  // namespace vexo::update
