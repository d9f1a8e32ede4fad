#include "platform/host/board/FanChip.h"

#include <uefi/FanHardware.h>
#include <uefi/HardwareMonitor.h>

#include <algorithm>
#include <cmath>

#include "BoardModel.h"
#include "Clock.h"
#include "platform/host/board/SensorModel.h"

namespace vexo::host {
namespace {

constexpr UINT8 kBit7 = 0x80;
// Full-duty speed of each header's fan; the fourth header is empty on this board.
constexpr std::array<INT32, FanChip::kHeaders> kMaxRpm = {2200, 1800, 1500, 0};
constexpr double kSpinUpSeconds = 1.5;

UINT8 CurveReg(UINT8 header, UINT8 reg) { return (UINT8)(reg + 8 * (header - 1)); }
UINT8 SlopeReg(UINT8 header, UINT8 reg) { return (UINT8)(reg + 16 * (header - 1)); }
UINT32 GpioBit(UINT8 header) { return 1u << (header + 1); }  // fans 14-17: bits 2-5

}  // namespace

FanChip::FanChip(BoardModel &board, const SensorModel &sensors, const Clock &clock)
    : sensors_(sensors), clock_(clock) {
  // Power-on curve of every header: 40 % at 30 C rising to full at 70 C, enabled.
  for (UINT8 h = 1; h <= kHeaders; ++h) {
    banks_[0][CurveReg(h, FAN_REG_STOP)] = FAN_STOP_OFF;
    banks_[0][CurveReg(h, FAN_REG_START_TEMP)] = 30;
    banks_[0][CurveReg(h, FAN_REG_FULL_TEMP)] = 70;
    banks_[0][CurveReg(h, FAN_REG_START_DUTY)] = 102;
    banks_[0][CurveReg(h, FAN_REG_SLOPE)] = 30;  // 3.75 duty per degree
    banks_[0][FanEnableRegister(h)] = kBit7;
  }
  board.MapMmio(FAN_GPIO_SELECT, 0x10,
                {[this](UINT64 address, BOARD_BUS_WIDTH) -> UINT64 {
                   if (address == FAN_GPIO_SELECT) return gpio[0];
                   return address == FAN_GPIO_DC ? gpio[1] : 0;
                 },
                 [this](UINT64 address, BOARD_BUS_WIDTH, UINT64 value) {
                   if (address == FAN_GPIO_SELECT) gpio[0] = (UINT32)value;
                   if (address == FAN_GPIO_DC) gpio[1] = (UINT32)value;
                 }});
}

UINT8 FanChip::Read(UINT8 bank, UINT8 reg) const { return bank < banks_.size() ? banks_[bank][reg] : 0; }

void FanChip::WriteRegister(UINT8 bank, UINT8 reg, UINT8 value) {
  if (bank >= banks_.size()) return;
  banks_[bank][reg] = value;
  log.push_back({bank, reg, value});
}

// Start duty up to the start temperature, then the first slope, from the break temperature
// the slope plus the change (when bit 7 of the change is set), full duty from the full-speed
// temperature; below the stop temperature (when set) the fan stops.
UINT32 FanChip::DutyAt(UINT8 header, INT32 celsius) const {
  if (header < 1 || header > kHeaders) return 0;
  const auto &b0 = banks_[0];
  const auto &b2 = banks_[2];
  if ((b0[FanEnableRegister(header)] & kBit7) == 0) return 255;  // manual mode off: the fan runs flat out
  const UINT8 stop = b0[CurveReg(header, FAN_REG_STOP)];
  if (stop != FAN_STOP_OFF && celsius < stop) return 0;
  const INT32 start = b0[CurveReg(header, FAN_REG_START_TEMP)];
  const INT32 full = b0[CurveReg(header, FAN_REG_FULL_TEMP)];
  const INT32 startDuty = b0[CurveReg(header, FAN_REG_START_DUTY)];
  if (startDuty == 0xFF || celsius >= full) return 255;
  if (celsius <= start) return (UINT32)startDuty;
  const INT32 slope1 = b0[CurveReg(header, FAN_REG_SLOPE)] & 0x7F;
  const UINT8 changeByte = b2[SlopeReg(header, FAN_REG_SLOPE_CHANGE)];
  const INT32 breakTemp = b2[SlopeReg(header, FAN_REG_BREAK_TEMP)];
  const bool twoSegments = (changeByte & kBit7) != 0 && breakTemp > start;
  INT32 eighths = 0;
  if (twoSegments && celsius > breakTemp) {
    eighths = slope1 * (breakTemp - start) + (slope1 + (changeByte & 0x7F)) * (celsius - breakTemp);
  } else {
    eighths = slope1 * (celsius - start);
  }
  return (UINT32)std::clamp(startDuty + eighths / 8, 0, 255);
}

UINT32 FanChip::Duty(UINT8 header) const {
  return DutyAt(header, sensors_.Temperature(HWM_SENSOR_CPU_TEMPERATURE) / 10);
}

bool FanChip::IsDc(UINT8 header) const {
  const UINT32 bit = GpioBit(header);
  return (gpio[0] & bit) != 0 && (gpio[1] & bit) != 0;
}

// PWM fans idle at a fifth of their speed and stop only at duty 0; a DC fan stalls below
// about 20 % of its voltage.
INT32 FanChip::TargetSpeed(UINT8 header) const {
  const INT32 max = kMaxRpm[header - 1];
  const UINT32 duty = Duty(header);
  if (max == 0 || duty == 0) return 0;
  if (IsDc(header)) return duty < 51 ? 0 : (INT32)(max * duty / 255);
  return max / 5 + (INT32)((max - max / 5) * duty / 255);
}

INT32 FanChip::FanSpeed(UINT8 header) {
  if (header < 1 || header > kHeaders) return 0;
  Spin &s = spin_[header - 1];
  const UINT64 now = clock_.NowMicros();
  const double target = TargetSpeed(header);
  if (s.rpm < 0) {
    s.rpm = target;
  } else if (now > s.micros) {
    const double dt = (double)(now - s.micros) / 1e6;
    s.rpm += (target - s.rpm) * (1.0 - std::exp(-dt / kSpinUpSeconds));
  }
  s.micros = now;
  return (INT32)std::lround(s.rpm);
}

}  // namespace vexo::host
