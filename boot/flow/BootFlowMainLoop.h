// The handshake's main loop: setup when requested, then BootNext and the BootOrder options,
// with the table's retry, the no-option message and the fall-back to setup.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Runs until a nested call ends, the fast path hands the boot back, an option boots for good,
// or nothing can be tried or shown any more; Status is the result so far.
EFI_STATUS RunBootFlowMainLoop(EFI_STATUS Status);

}  // namespace vexo
