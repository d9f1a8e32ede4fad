// Placeholders for the routines of BootFlowNeeds.h whose owners are not built yet.
#include "boot/flow/BootFlowNeeds.h"

namespace vexo {

// TODO(EnterGraphicalSetup): the graphical session is not built yet; setup entry falls back
// to the text console.
EFI_STATUS EnterGraphicalSetup() { return EFI_UNSUPPORTED; }

}  // namespace vexo
