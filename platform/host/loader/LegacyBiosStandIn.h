// A stand-in for the CSM's Legacy BIOS protocol: LegacyBoot records the BBS path it was given
// and answers a configured status (a legacy boot that "returns" is a failed one).
#pragma once

#include <uefi/LegacyBios.h>

#include <vector>

namespace vexo::host {

class Platform;

struct LegacyBiosStandIn {
  EFI_STATUS bootStatus = EFI_DEVICE_ERROR;
  std::vector<std::vector<UINT8>> boots;  // the BBS paths LegacyBoot was called with, in order
};

// Installs the protocol on a new handle; the stand-in lives as long as the platform.
EFI_STATUS InstallLegacyBiosStandIn(Platform &platform, EFI_STATUS bootStatus, LegacyBiosStandIn **out);

}  // namespace vexo::host
