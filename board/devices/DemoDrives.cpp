/*
 * Describes a system drive and a data drive, in that order, as plain option records; fields not
 * set here keep the defaults of SecureDriveOptions.
 */
#include "board/devices/DemoDrives.h"

namespace vexo::board {

using host::SecureDriveOptions;

std::vector<SecureDriveOptions> DemoBoardDrives() {
  SecureDriveOptions system;
  system.model = u"VEXO NVMe SSD 1TB";
  system.bus = HddBusKind::Nvme;
  system.pciDevice = 0x1D;
  system.masterPassword = "MASTER";
  SecureDriveOptions data;
  data.model = u"VEXO SATA HDD 2TB";
  data.bus = HddBusKind::Ahci;
  data.pciDevice = 0x11;  // the SoC's AHCI controller, beside the system disk
  data.port = 1;
  // Counted in sectors of 512 bytes.
  data.sectors = 3907029168;  // 2,000,398,934,016 bytes
  data.userPassword = "DATA";
  data.masterPassword = "MASTER";
  return {system, data};
}

}  // namespace vexo::board
