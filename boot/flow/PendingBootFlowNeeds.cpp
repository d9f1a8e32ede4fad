// Placeholders for the routines of BootFlowNeeds.h whose owners are not built yet.
#include "boot/flow/BootFlowNeeds.h"

namespace vexo {

// TODO(EnterGraphicalSetup): the graphical session is not built yet; setup entry falls back
// to the text console.
EFI_STATUS EnterGraphicalSetup() { return EFI_UNSUPPORTED; }

// TODO(SelectGopMode): the graphical session chooses its mode; until it exists the text
// stand-in keeps the console's mode.
VOID SelectGopMode() {}

}  // namespace vexo
