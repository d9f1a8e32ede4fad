// The monitor chip's protocol over the sensor model.
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

INT32 EFIAPI GetTemperature(UINT16 SensorId) {
  BoardHardware *board = BoardHardware::Current();
  return board ? board->sensors.Temperature(SensorId) : 0;
}

INT32 EFIAPI GetVoltage(UINT16 SensorId) {
  BoardHardware *board = BoardHardware::Current();
  return board ? board->sensors.Voltage(SensorId) : 0;
}

INT32 EFIAPI GetFanSpeed(UINT16 SensorId) {
  BoardHardware *board = BoardHardware::Current();
  return board ? board->sensors.FanSpeed(SensorId) : 0;
}

}  // namespace

EFI_STATUS InstallHardwareMonitor(BoardHardware &board) {
  board.monitor = {GetTemperature, GetVoltage, GetFanSpeed};
  return InstallOnNewHandle(board.platform, HARDWARE_MONITOR_PROTOCOL_GUID, &board.monitor);
}

}  // namespace vexo::host
