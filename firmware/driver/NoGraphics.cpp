// The graphical stack is host-only until its libraries are built for firmware: the firmware build
// has no toolkit state to reset, no graphical page to close, and setup entry takes the text
// fallback.
#include "engine/cache/PendingCacheNeeds.h"
#include "toolkit/ToolkitState.h"

namespace vexo {

EFI_STATUS RefreshCurrentEnginePage() { return EFI_NOT_FOUND; }

}  // namespace vexo

namespace vexo::toolkit {

VOID ResetToolkitState() {}

}  // namespace vexo::toolkit
