// The demo board's password-protected drives.
#pragma once

#include "platform/host/drivesec/DriveSecurity.h"

#include <vector>

namespace vexo::board {

// A system SSD without a password and a data disk locked with the user password "DATA"
// (master "MASTER").
std::vector<host::SecureDriveOptions> DemoBoardDrives();

}  // namespace vexo::board
