// The firmware services of the demo board that other drivers of a real board would publish
// before the front end runs: ACPI tables, the OEM badge, the version record, the resource
// package reader and the Secure Boot variables.
#pragma once

#include "Platform.h"

namespace vexo::board {

EFI_STATUS InstallBoardPlatformServices(host::Platform &platform);

}  // namespace vexo::board
