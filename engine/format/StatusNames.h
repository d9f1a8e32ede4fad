// Names of UEFI status codes for the %r directive and debug lines.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// The ASCII name of a status, or nullptr when it has none.
const CHAR8 *GetStatusName(EFI_STATUS Status);

}  // namespace vexo
