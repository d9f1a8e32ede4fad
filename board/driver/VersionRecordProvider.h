// The demo board's platform record protocol: answers the version record ("M.mm.bbbb.yyyy")
// that the front end's version line shows.
#pragma once

#include "Platform.h"

namespace vexo::board {

inline constexpr char kBoardVersionRecord[] = "1.00.0042.2026";

// Installs the protocol on a new handle (once per platform).
EFI_STATUS InstallVersionRecordProvider(host::Platform &platform);

}  // namespace vexo::board
