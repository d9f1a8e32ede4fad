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

// The headers' fans turn as the fan chip drives them; the pump has its own controller.
INT32 EFIAPI GetFanSpeed(UINT16 SensorId) {
  BoardHardware *board = BoardHardware::Current();
  if (board == nullptr) return 0;
  constexpr UINT16 kHeaderSensors[] = {HWM_SENSOR_CPU_FAN, HWM_SENSOR_CHASSIS_FAN1, HWM_SENSOR_CHASSIS_FAN2,
                                       HWM_SENSOR_CHASSIS_FAN3};
  for (UINT8 header = 1; header <= FanChip::kHeaders; ++header) {
    if (kHeaderSensors[header - 1] == SensorId) return board->fans.FanSpeed(header);
  }
  return board->sensors.FanSpeed(SensorId);
}

}  // namespace

EFI_STATUS InstallHardwareMonitor(BoardHardware &board) {
  board.monitor = {GetTemperature, GetVoltage, GetFanSpeed};
  return InstallOnNewHandle(board.platform, HARDWARE_MONITOR_PROTOCOL_GUID, &board.monitor);
}

}  // namespace vexo::host
