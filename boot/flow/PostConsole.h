// Preparing the console for POST (languages, quiet boot, text geometry, the logo or the text
// boot screen) and starting the POST screen (Key#### options, the boot-time password, the
// periodic hot-key poll).
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINT64 kPostKeyPollUnits = 5'000'000;  // 0.5 s in 100 ns units

VOID InitPostConsole();
VOID StartPostScreen();

}  // namespace vexo
