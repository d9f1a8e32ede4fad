// The demo board's hardware as its own drivers report it: clocks, four DIMM slots (one
// empty), the board variant and chipset, the memory profiles and the PCI functions with the
// memory controller's timing registers.
#pragma once

#include "platform/host/board/BoardHardware.h"

namespace vexo::board {

// The demo board's values; tests start from these and change what they look at.
host::BoardHardwareOptions DemoBoardHardwareOptions();

EFI_STATUS InstallDemoBoardHardware(host::Platform &platform);

}  // namespace vexo::board
