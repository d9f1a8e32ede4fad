// What the board's monitor chip measures, as functions of platform time: temperatures that
// drift slowly, rails near their nominal values with a little noise, and fans whose speed
// follows the CPU temperature. Every reading at one instant is repeatable, so virtual-time
// runs see the same values.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo::host {

class Clock;

class SensorModel {
 public:
  explicit SensorModel(const Clock &clock) : clock_(clock) {}

  // Tenths of a degree C; 0 for an unknown sensor.
  INT32 Temperature(UINT16 sensor) const;
  // mV; 0 for an unknown sensor.
  INT32 Voltage(UINT16 sensor) const;
  // RPM; 0 for an empty header or an unknown sensor.
  INT32 FanSpeed(UINT16 sensor) const;

  // The core voltage the rail settles on (the regulator's setting).
  void SetCoreVoltage(INT32 millivolts) { coreMillivolts_ = millivolts; }

 private:
  double Seconds() const;
  // A repeatable value in [-span, span] that changes every quarter second.
  INT32 Noise(UINT16 sensor, INT32 span) const;

  const Clock &clock_;
  INT32 coreMillivolts_ = 1100;
};

}  // namespace vexo::host
