// Texts of the driver's package that the board's records complete before setup opens.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// For every platform language, the version line (string 4) takes the digits of the board's
// version record; lines shorter than the patched positions and short records are left alone.
VOID ApplyPlatformStrings();

}  // namespace vexo
