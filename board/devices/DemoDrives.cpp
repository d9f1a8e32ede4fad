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
  data.port = 1;
  data.userPassword = "DATA";
  data.masterPassword = "MASTER";
  return {system, data};
}

}  // namespace vexo::board
