// ReadBoardSensor: the numbered live readings, each read again from its board protocol.
#include <uefi/BoardInfoData.h>
#include <uefi/HardwareMonitor.h>

#include <array>

#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"

namespace vexo::pages {
namespace {

// Selects the reader for a table row: InfoField and DramVoltage each have a protocol of their own,
// while Temperature, Voltage and Fan share the hardware monitor and differ in the getter called. A
// None row keeps its number in the sequence and reads as 0.
enum class Source : UINT8 { None, InfoField, Temperature, Voltage, Fan, DramVoltage };

// What id means depends on source, and the None and DramVoltage rows ignore it.
struct Readout {
  Source source;
  UINT16 id;  // the info field index or the monitor's sensor id
};

// Readouts 0-20 in order.
constexpr std::array<Readout, 21> kReadouts = {{
    {Source::InfoField, 0},                                     // 0 CPU clock, MHz
    {Source::InfoField, 1},                                     // 1 reference clock, 0.1 MHz
    {Source::InfoField, 2},                                     // 2 CPU ratio x 1000
    {Source::Voltage, HWM_SENSOR_CPU_CORE_VOLTAGE},             // 3 core voltage, mV
    {Source::Temperature, HWM_SENSOR_CPU_TEMPERATURE},          // 4 CPU temperature, C
    {Source::Temperature, HWM_SENSOR_BOARD_TEMPERATURE},        // 5 board temperature, C
    {Source::None, 0},                                          // 6
    {Source::InfoField, 3},                                     // 7 memory clock, MHz
    {Source::DramVoltage, 0},                                   // 8 DRAM voltage, mV
    {Source::None, 0},                                          // 9
    {Source::InfoField, 4},                                     // 10 memory size, MB
    {Source::Voltage, HWM_SENSOR_12V},                          // 11
    {Source::Voltage, HWM_SENSOR_5V},                           // 12
    {Source::Voltage, HWM_SENSOR_3V3},                          // 13
    {Source::Fan, HWM_SENSOR_CPU_FAN},                          // 14
    {Source::Fan, HWM_SENSOR_CHASSIS_FAN1},                     // 15
    {Source::Fan, HWM_SENSOR_CHASSIS_FAN2},                     // 16
    {Source::Fan, HWM_SENSOR_CHASSIS_FAN3},                     // 17
    {Source::Fan, 0},                                           // 18 no sensor
    {Source::Fan, 0},                                           // 19 no sensor
    {Source::Fan, HWM_SENSOR_PUMP},                             // 20 pump
}};

// The order of the fields array must match the InfoField ids in kReadouts: readout 7 carries id 3
// and so returns MemoryClockMhz. A missing protocol or an index of 5 and above gives 0.
UINT64 InfoField(UINT16 index) {
  auto *info = static_cast<BOARD_INFO_DATA_PROTOCOL *>(LocateBoardProtocol(BOARD_INFO_DATA_PROTOCOL_GUID));
  if (info == nullptr) return 0;
  const UINT32 fields[] = {info->CpuClockMhz, info->ReferenceClock, info->CpuRatio, info->MemoryClockMhz,
                           info->MemorySizeMb};
  return index < std::size(fields) ? fields[index] : 0;
}

// The monitor's signed readings sign-extended; temperatures in whole degrees, cut toward 0.
UINT64 MonitorReading(Source source, UINT16 sensor) {
  auto *hwm = static_cast<HARDWARE_MONITOR_PROTOCOL *>(LocateBoardProtocol(HARDWARE_MONITOR_PROTOCOL_GUID));
  if (hwm == nullptr) return 0;
  INT64 value = 0;
  switch (source) {
    // The division takes tenths of a degree to whole ones, so 457 gives 45 and -5 gives 0. A null
    // getter also reads as 0.
    case Source::Temperature: value = hwm->GetTemperature ? hwm->GetTemperature(sensor) / 10 : 0; break;
    case Source::Voltage: value = hwm->GetVoltage ? hwm->GetVoltage(sensor) : 0; break;
    case Source::Fan: value = hwm->GetFanSpeed ? hwm->GetFanSpeed(sensor) : 0; break;
    default: break;
  }
  // A reading of -5 becomes 0xFFFFFFFFFFFFFFFB here, so a caller has to cast it back to a signed
  // type.
  return (UINT64)value;
}

UINT64 DramVoltage() {
  auto *dram = static_cast<BOARD_VOLTAGE_PROTOCOL *>(LocateBoardProtocol(DRAM_VOLTAGE_PROTOCOL_GUID));
  UINT64 mv = 0;
  // The tests run left to right, so the getter is checked before its call; a failed call gives 0
  // even if it wrote to mv.
  if (dram == nullptr || dram->GetVoltage == nullptr || EFI_ERROR(dram->GetVoltage(&mv))) return 0;
  return mv;
}

}  // namespace

// An unknown number, an empty row and a failed read all succeed with 0, so the status can't tell
// them from a true zero reading; only a null Value is an error.
EFI_STATUS EFIAPI ReadBoardSensor(UINTN Readout, UINT64 *Value) {
  if (Value == nullptr) return EFI_INVALID_PARAMETER;
  *Value = 0;
  if (Readout >= kReadouts.size()) return EFI_SUCCESS;
  const auto [source, id] = kReadouts[Readout];
  switch (source) {
    case Source::None: break;
    case Source::InfoField: *Value = InfoField(id); break;
    case Source::DramVoltage: *Value = DramVoltage(); break;
    default: *Value = MonitorReading(source, id); break;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
