// A stand-in for the CSM's Legacy BIOS protocol: LegacyBoot records the BBS path it was given
// and answers a configured status (a legacy boot that "returns" is a failed one); GetBbsInfo
// hands out the stand-in's BBS table and HDD information, whose priorities callers change in
// place.
#pragma once

#include <uefi/LegacyBios.h>

#include <functional>
#include <vector>

namespace vexo::host {

class Platform;

struct LegacyBiosStandIn {
  EFI_STATUS bootStatus = EFI_DEVICE_ERROR;
  std::vector<std::vector<UINT8>> boots;  // the BBS paths LegacyBoot was called with, in order
  std::vector<BBS_TABLE> bbs;
  std::vector<HDD_INFO> hdd;
  EFI_STATUS bbsInfoStatus = EFI_SUCCESS;
  // When set, LegacyBoot hands the path to it (after recording it) and answers its status:
  // a simulated board boots the device there.
  std::function<EFI_STATUS(const BBS_BBS_DEVICE_PATH &)> boot;
};

// Installs the protocol on a new handle; the stand-in lives as long as the platform.
EFI_STATUS InstallLegacyBiosStandIn(Platform &platform, EFI_STATUS bootStatus, LegacyBiosStandIn **out);

}  // namespace vexo::host
