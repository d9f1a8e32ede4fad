/*
 * Builds a platform's simulated hardware once and publishes its protocols. The board is attached
 * first, then its PCI space is filled and the memory figures are worked out, and only then do the
 * installers run, each on the same board object. The first error ends the sequence and becomes the
 * result.
 */
#include "platform/host/board/BoardHardware.h"

#include <memory>

#include "Platform.h"
#include "platform/host/board/FchStraps.h"

namespace vexo::host {

BoardHardware::BoardHardware(Platform &p, const BoardHardwareOptions &o)
    : platform(p), options(o), sensors(p.GetClock()), pci(p.Board(), p.GetClock()), fans(p.Board(), sensors, p.GetClock()) {}

BoardHardware *BoardHardware::Current() {
  Platform *platform = Platform::Current();
  return platform ? platform->Find<BoardHardware>() : nullptr;
}

EFI_STATUS InstallOnNewHandle(Platform &platform, const EFI_GUID &guid, VOID *interface) {
  EFI_HANDLE handle = nullptr;
  // A null handle asks the boot service to create one. The interface is published by address, so
  // it must outlive its installation.
  return platform.BootServices()->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&guid),
                                                           EFI_NATIVE_INTERFACE, interface);
}

EFI_STATUS InstallBoardHardware(Platform &platform, const BoardHardwareOptions &options, BoardHardware **out) {
  if (platform.Find<BoardHardware>() != nullptr) return EFI_ALREADY_STARTED;
  BoardHardware &board = platform.Attach(std::make_unique<BoardHardware>(platform, options));
  FchStraps::Of(platform);
  if (options.pci) options.pci(board.pci);

  // The memory the modules add up to, at the speed of the slowest one.
  board.info = {options.cpuClockMhz, options.referenceClock, options.cpuRatio, 0, 0};
  // Empty slots are skipped. Modules of 16384 MB at 3200 and 8192 MB at 2933 give 24576 MB at 2933
  // MHz; a clock of 0 means no module has been counted yet.
  for (const auto &dimm : options.dimms) {
    if (!dimm) continue;
    board.info.MemorySizeMb += (UINT32)dimm->sizeMb;
    if (board.info.MemoryClockMhz == 0 || dimm->speedMhz < board.info.MemoryClockMhz) {
      board.info.MemoryClockMhz = (UINT32)dimm->speedMhz;
    }
  }
  EFI_STATUS status = InstallOnNewHandle(platform, BOARD_INFO_DATA_PROTOCOL_GUID, &board.info);
  for (auto install : {InstallHardwareMonitor, InstallVoltageRegulators, InstallCpuName, InstallMemorySpd,
                       InstallBoardRegisters, InstallChipsetInfo, InstallMemoryProfile, InstallPciRootBridgeIo,
                       InstallPciFunctions, InstallFanHardware}) {
    if (EFI_ERROR(status)) break;
    status = install(board);
  }
  // Set even when an installer failed, since the board stays attached; a second call then gets
  // EFI_ALREADY_STARTED.
  if (out != nullptr) *out = &board;
  return status;
}

}  // namespace vexo::host
