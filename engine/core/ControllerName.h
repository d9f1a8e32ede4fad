// The name a driver gives a controller (or a child of it), found through the drivers that
// have the controller's protocols open.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// TRUE when a driver named the controller: *Name points at the driver's own text (not a
// copy). *IsChild (when given) is set when the name came through a child record.
BOOLEAN GetControllerNameOfHandle(EFI_HANDLE Controller, EFI_HANDLE Child, CHAR16 **Name, BOOLEAN *IsChild);

}  // namespace vexo
