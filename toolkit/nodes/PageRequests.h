// The page an engine item asked for: shown by the main loop's pass, outside any callback.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Shows the advanced frame's page with the remembered focus when one was asked for, and
// clears the request; nothing otherwise.
VOID ShowRequestedPage();

}  // namespace vexo::toolkit
