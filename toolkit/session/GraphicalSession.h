// The road into the graphical setup and out of it: the mode, the screen and its root views,
// the resident pages, the boot menu or the update utility, the engine's preparation and the
// advanced frame, the main loop, and the teardown with the reset the engine asks for.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Hob.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

// The style id of the black backdrop page.
inline constexpr UINT32 kBackdropStyle = 4352;

// Sets the first mode whose horizontal resolution is 1024 (the height is not compared); a
// failing QueryMode ends the search with the mode unchanged.
VOID SelectGopMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput);
// EFI_NOT_FOUND without Graphics Output or the board's pointer protocol (nothing is shown);
// otherwise the whole session, EFI_SUCCESS (a due reset does not return).
EFI_STATUS RunGraphicalSession(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
// The screen, the resident pages, the replaced routines, the boot menu, the utility or setup,
// and the main loop.
VOID RunGraphicalSetup();
// Prepares the engine (once per session) and shows the advanced frame or the dashboard.
VOID StartGraphicalSetup();
// Once per driver lifetime, at the first setup entry: a private copy of each variable's working
// copy (gToolkit.Session.EntryValueCopy), the base the change list compares with.
VOID KeepEntryValues();
// The pointer stopped, the on-screen keyboard closed, the fonts released.
VOID EndGraphicalSession();
// The graphical boot menu: the screen saved, the list built and shown, the selection hook
// (which boots the chosen entry), the screen restored.
VOID ShowBootMenuPopup();
// The boot-menu entries and "Enter Setup" in the popup list over the backdrop; the selection
// goes to the boot-menu state (an error or a cancel selects entry 0).
EFI_STATUS BuildBootMenuPopup();
// The boot mode of the first HOB (the hand-off table); full configuration without a list.
EFI_BOOT_MODE HobBootMode();
// True while a session's screen is up (its texts are what the screen shows).
BOOLEAN IsGraphicalSessionRunning();

}  // namespace vexo::toolkit
