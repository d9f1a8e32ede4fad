// The boot menu's data before it is drawn and the boot after the user's choice. The menu
// itself is drawn by the graphical session; it writes the selected entry and runs
// HOOK_BOOT_MENU_SELECTION, whose default routine is BootMenuSelection.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINT16 kBootMenuFallbackCount = 2;

struct BootMenuState {
  UINT16 EntryCount = 0;     // entries the menu offers
  UINT16 SelectedEntry = 0;  // written by the menu before the selection hook runs
  UINT8 EnterSetupRequest = 0;  // the menu's enter-setup entry was chosen: boot nothing
};
extern BootMenuState gBootMenu;
VOID ResetBootMenuState();

// Writes "BootNowCount", reloads the working copy, sets the text geometry and takes the entry
// count back from "BootNowCount" (2 when it cannot be read). The reload's status.
EFI_STATUS BuildBootMenuList();

// Boots the selected entry, then every other enabled entry in turn (declared with the hook
// routines).
VOID BootMenuSelection();

}  // namespace vexo
