// The monitor chip's fan controller: banks 0 and 2 as a register file, the two GPIO dwords
// that drive each fan as PWM or DC, and four headers whose duty follows the programmed curve
// over the CPU temperature. The fans' speeds follow the duty with a spin-up lag, so a new
// curve shows on the tachometers as time passes. Every register write is logged for tests.
#pragma once

#include <uefi/BaseTypes.h>

#include <array>
#include <vector>

namespace vexo::host {

class BoardModel;
class Clock;
class SensorModel;

class FanChip {
 public:
  static constexpr UINT8 kHeaders = 4;
  struct Write {
    UINT8 bank, reg, value;
    bool operator==(const Write &) const = default;
  };

  FanChip(BoardModel &board, const SensorModel &sensors, const Clock &clock);

  UINT8 Read(UINT8 bank, UINT8 reg) const;
  void WriteRegister(UINT8 bank, UINT8 reg, UINT8 value);

  // The duty 0-255 of header 1-4 at a temperature in degrees C, from its registers.
  UINT32 DutyAt(UINT8 header, INT32 celsius) const;
  // The duty now, at the CPU temperature.
  UINT32 Duty(UINT8 header) const;
  // Whether the header's fan is driven as DC (its bit set in both GPIO dwords).
  bool IsDc(UINT8 header) const;
  // RPM of the header's fan now; 0 for an empty header.
  INT32 FanSpeed(UINT8 header);

  std::array<UINT32, 2> gpio{};  // 0xFEC30000, 0xFEC30008
  std::vector<Write> log;

 private:
  INT32 TargetSpeed(UINT8 header) const;

  const SensorModel &sensors_;
  const Clock &clock_;
  std::array<std::array<UINT8, 256>, 3> banks_{};
  struct Spin {
    double rpm = -1;  // not sampled yet
    UINT64 micros = 0;
  };
  std::array<Spin, kHeaders> spin_{};
};

}  // namespace vexo::host
