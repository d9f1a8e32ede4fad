// The simulated board's own hardware drivers: the board information record, the hardware
// monitor and voltage regulators, the CPU name, the memory modules' SPD, the board
// controller's registers, the fan controller, the chipset record, the memory profiles, and PCI configuration
// space with the root bridge's I/O. One BoardHardware is attached to a Platform; the
// protocols without an interface pointer find it through Platform::Current().
#pragma once

#include <uefi/BoardInfoData.h>
#include <uefi/BoardRegister.h>
#include <uefi/ChipsetInfo.h>
#include <uefi/CpuName.h>
#include <uefi/FanHardware.h>
#include <uefi/HardwareMonitor.h>
#include <uefi/MemoryProfile.h>
#include <uefi/MemorySpd.h>
#include <uefi/PciIo.h>
#include <uefi/PciRootBridgeIo.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/board/FanChip.h"
#include "platform/host/board/PciConfigSpace.h"
#include "platform/host/board/SensorModel.h"

namespace vexo::host {

class Platform;

struct DimmModule {
  std::u16string text;  // maker and part as the SPD names them
  UINT64 sizeMb = 0;
  UINT64 speedMhz = 0;
};

struct BoardHardwareOptions {
  // Clocks; the memory clock and size are taken from the modules.
  UINT32 cpuClockMhz = 0;
  UINT32 referenceClock = 0;  // 0.1 MHz
  UINT32 cpuRatio = 0;        // times 1000
  std::array<std::optional<DimmModule>, 4> dimms;
  std::map<UINT32, UINT8> registers;  // board controller registers
  CHIPSET_INFO_RECORD chipset{};
  UINT8 profileState = 0;  // bit 0 profile 1, bit 1 profile 2
  std::array<std::u16string, 2> profileNames;
  // Fills configuration space after the board's PCI model is made.
  std::function<void(PciConfigSpace &)> pci;
};

class BoardHardware {
 public:
  BoardHardware(Platform &platform, const BoardHardwareOptions &options);
  BoardHardware(const BoardHardware &) = delete;
  BoardHardware &operator=(const BoardHardware &) = delete;

  // The board of the platform that currently routes the services, or nullptr.
  static BoardHardware *Current();

  Platform &platform;
  BoardHardwareOptions options;
  SensorModel sensors;
  PciConfigSpace pci;
  FanChip fans;
  UINT8 profileSelection = 0xFF;

  // The published interfaces (their addresses are what the protocols point at).
  BOARD_INFO_DATA_PROTOCOL info{};
  HARDWARE_MONITOR_PROTOCOL monitor{};
  std::array<BOARD_VOLTAGE_PROTOCOL, 9> voltages{};
  struct CpuName {
    CPU_NAME_PROTOCOL protocol;
    CPU_NAME_RECORD record;
    std::array<CHAR8, 49> name;
  } cpuName{};
  MEMORY_SPD_PROTOCOL spd{};
  BOARD_REGISTER_PROTOCOL registers{};
  CHIPSET_INFO_PROTOCOL chipset{};
  MEMORY_PROFILE_PROTOCOL profile{};
  FAN_HARDWARE_PROTOCOL fanHardware{};
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL rootBridge{};
  // Each function's PCI I/O on a handle with its device path.
  struct PciFunction {
    EFI_PCI_IO_PROTOCOL protocol;  // first: This points here
    BoardHardware *owner;
    UINT32 bdf;
    std::vector<UINT8> path;
  };
  std::vector<std::unique_ptr<PciFunction>> pciFunctions;
};

// Makes the board's hardware and installs every protocol above, each on a handle of its own.
EFI_STATUS InstallBoardHardware(Platform &platform, const BoardHardwareOptions &options, BoardHardware **out = nullptr);

// The protocol drivers, one per file.
EFI_STATUS InstallHardwareMonitor(BoardHardware &board);
EFI_STATUS InstallVoltageRegulators(BoardHardware &board);
EFI_STATUS InstallCpuName(BoardHardware &board);
EFI_STATUS InstallMemorySpd(BoardHardware &board);
EFI_STATUS InstallBoardRegisters(BoardHardware &board);
EFI_STATUS InstallChipsetInfo(BoardHardware &board);
EFI_STATUS InstallMemoryProfile(BoardHardware &board);
EFI_STATUS InstallPciRootBridgeIo(BoardHardware &board);
EFI_STATUS InstallPciFunctions(BoardHardware &board);
EFI_STATUS InstallFanHardware(BoardHardware &board);

// Installs Interface under Guid on a new handle.
EFI_STATUS InstallOnNewHandle(Platform &platform, const EFI_GUID &guid, VOID *interface);

}  // namespace vexo::host
