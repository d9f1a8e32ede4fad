// The firmware services of the demo board that other drivers of a real board would publish
// before the front end runs: ACPI tables, the OEM badge, the version record, the resource
// package reader, the board's hardware drivers, the reset request and the Secure Boot variables.
#pragma once

#include <span>

#include "Platform.h"

namespace vexo::board {

// DbCertificate: the image's db certificate (DER), the Secure Boot variables' dbDefault.
EFI_STATUS InstallBoardPlatformServices(host::Platform &platform, std::span<const UINT8> dbCertificate);

}  // namespace vexo::board
