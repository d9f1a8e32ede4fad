// Builds the 128-byte EDID 1.3 block of the simulated panel, its native mode as the preferred
// first detailed timing.
#pragma once

#include <uefi/Edid.h>

#include <array>

namespace vexo::host {

std::array<UINT8, EDID_BLOCK_SIZE> BuildEdid(UINT32 nativeWidth, UINT32 nativeHeight);

}  // namespace vexo::host
