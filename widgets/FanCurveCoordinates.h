// The fan-curve area's coordinates: a 495 x 246 pixel area spans 0-100 degrees across and
// 0-100 percent duty upwards. Single-precision arithmetic, truncated toward zero.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

inline constexpr INT32 kFanCurveWidth = 495;
inline constexpr INT32 kFanCurveHeight = 246;

// trunc(x x 100 / 495 + 0.5)
INT32 FanTemperatureAt(INT32 X);
// trunc((246 - y) x 100 / 246 + 0.5)
INT32 FanDutyPercentAt(INT32 Y);
// trunc(t x 495 / 100 + 0.5)
INT32 FanXOfTemperature(INT32 Temperature);

}  // namespace vexo::widgets
