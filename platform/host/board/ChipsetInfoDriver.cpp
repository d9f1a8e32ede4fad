// The chipset driver's record: which bridge leads to the chipset and its PCI id.
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {

EFI_STATUS InstallChipsetInfo(BoardHardware &board) {
  board.chipset = {};
  board.chipset.Revision = 1;
  board.chipset.Record = &board.options.chipset;
  return InstallOnNewHandle(board.platform, CHIPSET_INFO_PROTOCOL_GUID, &board.chipset);
}

}  // namespace vexo::host
