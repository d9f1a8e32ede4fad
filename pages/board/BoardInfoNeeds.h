// What the board readouts call of the fan settings, which define it.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

// Rebuilds the fan records from the fan variables and publishes them; result ignored.
EFI_STATUS LoadFanSettings();

}  // namespace vexo::pages
