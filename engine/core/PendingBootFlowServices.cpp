// Placeholders for the boot flow's start-up services until the boot flow is built.
#include "engine/core/BootFlowServices.h"

namespace vexo {

// TODO(PostManagerInterface): no post-manager table exists yet, so none is offered.
VOID *PostManagerInterface() { return nullptr; }

// TODO(RegisterConsoleNotifications): not built yet; start-up reports that it is missing.
EFI_STATUS RegisterConsoleNotifications() { return EFI_UNSUPPORTED; }

// TODO(InvalidateBootLogoTable): placeholder with no effect; no logo table is installed yet.
VOID InvalidateBootLogoTable() {}

}  // namespace vexo
