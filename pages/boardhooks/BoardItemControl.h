// "SIBoardItemControl": the board's switches for setup, a 29-byte variable its setup driver
// writes at every boot (name and GUID in boot/security/HddSecurityState.h).
#pragma once

#include <uefi/Uefi.h>

#include "boot/security/HddSecurityState.h"

namespace vexo {

inline constexpr UINTN kBoardItemControlSize = 29;
inline constexpr UINTN kBoardItemKeepSetupPrompt = 7;

// True unless the variable is readable and its byte 7 is 0.
bool BoardKeepsSetupPrompt();

}  // namespace vexo
