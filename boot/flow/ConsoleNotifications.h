// The watch on the console protocols: as soon as Graphics Output, console control and text
// output exist the POST console is prepared, and once text input exists the POST screen starts.
#pragma once

#include <uefi/Uefi.h>

#include "boot/flow/BootFlowState.h"

namespace vexo {

// Declared for start-up in engine/core/BootFlowServices.h.
EFI_STATUS RegisterConsoleNotifications();

VOID EFIAPI OnConsoleProtocolInstalled(EFI_EVENT Event, VOID *Context);
VOID EFIAPI OnGopReinstalled(EFI_EVENT Event, VOID *Context);

// The engine's Graphics Output pointer := the first instance on a handle with a device path,
// or NULL.
VOID LocateGop();

}  // namespace vexo
