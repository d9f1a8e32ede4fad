// The demo board's drives as its CSM sees them: two chipset SATA ports, the M.2 slot on the
// SoC's AHCI controller (straps set), a USB stick and the network boot agent, each with its
// BBS entry; and the legacy boot options the CSM's boot manager writes for them.
#pragma once

#include "platform/host/legacy/LegacyBoard.h"

namespace vexo::board {

using host::LegacyBoard;
using host::Platform;

struct DemoLegacyDevices {
  LegacyBoard *board = nullptr;
  EFI_HANDLE sataPort1 = nullptr;  // chipset SATA channel 0: SATA6G_1
  EFI_HANDLE sataPort5 = nullptr;  // chipset SATA channel 2: SATA6G_5
  EFI_HANDLE m2Slot = nullptr;     // SoC AHCI channel 1 with the M.2 straps
  EFI_HANDLE usbStick = nullptr;   // USB port 3
  UINT16 sataPort1Bbs = 0, sataPort5Bbs = 0, m2SlotBbs = 0, usbStickBbs = 0, networkBbs = 0;
};

inline constexpr UINT32 kDemoChipsetSataId = 0x43C81022;
inline constexpr UINT32 kDemoSocAhciId = 0x79011022;
inline constexpr UINT32 kDemoXhciId = 0x43D51022;

// Installs the Legacy BIOS stand-in (when missing), the controllers, drives and BBS entries.
EFI_STATUS InstallDemoLegacyDevices(Platform &platform, DemoLegacyDevices *out);

// Writes what the CSM's boot manager leaves on a first boot with these devices: one legacy
// Boot#### per BBS device type (hard disks, USB, network) from FirstNumber on, appended to
// "BootOrder", and their groups in "LegacyDevOrder". Nothing when "LegacyDevOrder" exists.
EFI_STATUS WriteDemoLegacyBootOptions(Platform &platform, const DemoLegacyDevices &devices, UINT16 FirstNumber);

}  // namespace vexo::board
