// The demo board's Secure Boot variables, as its variable driver keeps them: at first boot the
// default key databases are made and, the platform being in setup mode, enrolled; on every boot
// the mode variables are published from what is enrolled.
#pragma once

#include "Platform.h"

namespace vexo::board {

// First boot (no "PKDefault"): writes PKDefault/KEKDefault/dbDefault/dbxDefault and enrolls
// them as PK/KEK/db/dbx. Every boot: SetupMode, SecureBoot, VendorKeys, AuditMode and
// DeployedMode (1 byte, BS+RT).
EFI_STATUS ProvisionSecureBootVariables(host::Platform &platform);

}  // namespace vexo::board
