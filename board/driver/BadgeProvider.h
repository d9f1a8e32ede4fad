// The demo board's OEM badging provider: hands the boot screen one badge, a BMP placed at the
// screen's bottom-right corner.
#pragma once

#include <uefi/OemBadging.h>

#include "Platform.h"

namespace vexo::board {

inline constexpr UINTN kBadgeMargin = 16;

// Installs the provider on a new handle (once per platform).
EFI_STATUS InstallBadgeProvider(host::Platform &platform);

}  // namespace vexo::board
