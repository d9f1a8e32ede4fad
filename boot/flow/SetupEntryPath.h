// The one road into setup and the boot menu, for the text stand-in and the graphical session.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Once per driver lifetime, before the first setup screen or boot menu: HOOK_BEFORE_SETUP
// (the administrator password, drive names, the board's setup-entry call) between two signals
// of the setup-entry group. A password whose tries all fail stops the boot inside. Declared for
// the boot menu in boot/options/BootOptionServices.h.
VOID PrepareGraphicalConsole();

// Each setup session, after the console: the merged forms, FORM_OPEN, defaults and working
// copy, RETRIEVE, HOOK_SETUP_DATA_READY and HOOK_SETUP_ENTERED (the CSM policy and the
// variable-access protocol), the reset flag cleared. The first failing step's status.
EFI_STATUS PrepareSetupEngineForSession();

// Releases what PrepareSetupEngineForSession prepared (nothing when it did not get that far).
VOID EndSetupEngineSession();

}  // namespace vexo
