/*
 * Computes each reading from the clock and a sensor number instead of storing samples.
 * Temperatures are sums of sine waves, rails are a fixed or set level plus hashed noise, and the
 * CPU fan's speed is derived from the temperature at that moment.
 */
#include "platform/host/board/SensorModel.h"

#include <uefi/HardwareMonitor.h>

#include <cmath>

#include "Clock.h"

namespace vexo::host {
namespace {

constexpr double kTwoPi = 6.283185307179586;

double Wave(double seconds, double period) { return std::sin(kTwoPi * seconds / period); }

}  // namespace

double SensorModel::Seconds() const { return (double)clock_.NowMicros() / 1e6; }

INT32 SensorModel::Noise(UINT16 sensor, INT32 span) const {
  if (span <= 0) return 0;
  // The time is cut into 250000-microsecond steps, so noise holds still within a step; mixing in
  // the sensor number gives sensors different patterns.
  UINT64 x = (clock_.NowMicros() / 250000) * 0x9E3779B97F4A7C15ull ^ (UINT64)sensor * 0xBF58476D1CE4E5B9ull;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 29;
  // A span of 6 gives a remainder of 0 to 12, shifted to -6 to 6.
  return (INT32)(x % (UINT64)(2 * span + 1)) - span;
}

INT32 SensorModel::Temperature(UINT16 sensor) const {
  const double t = Seconds();
  switch (sensor) {
    case HWM_SENSOR_CPU_TEMPERATURE:
      // Swings between 305 and 455, that is 30.5 to 45.5 degrees.
      return (INT32)std::lround(380 + 60 * Wave(t, 120) + 15 * Wave(t, 17));
    case HWM_SENSOR_BOARD_TEMPERATURE:
      return (INT32)std::lround(310 + 20 * Wave(t, 300));
    default:
      return 0;
  }
}

INT32 SensorModel::Voltage(UINT16 sensor) const {
  switch (sensor) {
    case HWM_SENSOR_CPU_CORE_VOLTAGE: return coreMillivolts_ + Noise(sensor, 6);
    case HWM_SENSOR_3V3: return 3328 + Noise(sensor, 10);
    case HWM_SENSOR_5V: return 5040 + Noise(sensor, 15);
    case HWM_SENSOR_12V: return 12096 + Noise(sensor, 24);
    default: return 0;
  }
}

INT32 SensorModel::FanSpeed(UINT16 sensor) const {
  switch (sensor) {
    case HWM_SENSOR_CPU_FAN: {
      // Counts whole degrees above 30: a reading of 455 gives 15, so the fan turns at 800 + 15 *
      // 45 = 1475 before noise.
      const INT32 above = Temperature(HWM_SENSOR_CPU_TEMPERATURE) / 10 - 30;
      return 800 + (above > 0 ? above * 45 : 0) + Noise(sensor, 12);
    }
    case HWM_SENSOR_CHASSIS_FAN1: return 1150 + Noise(sensor, 10);
    case HWM_SENSOR_CHASSIS_FAN2: return 920 + Noise(sensor, 10);
    case HWM_SENSOR_CHASSIS_FAN3: return 0;  // nothing on the header
    case HWM_SENSOR_PUMP: return 2480 + Noise(sensor, 15);
    default: return 0;
  }
}

}  // namespace vexo::host
