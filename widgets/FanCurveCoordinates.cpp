/*
 * Converts between chart pixels and fan units, rounding by adding 0.5 before the cast: x 248 reads
 * as 50 degrees, which maps back to 248.
 */
#include "widgets/FanCurveCoordinates.h"

namespace vexo::widgets {

INT32 FanTemperatureAt(INT32 X) { return (INT32)((float)X * 100.0f / (float)kFanCurveWidth + 0.5f); }

INT32 FanDutyPercentAt(INT32 Y) {
  return (INT32)((float)(kFanCurveHeight - Y) * 100.0f / (float)kFanCurveHeight + 0.5f);
}

INT32 FanXOfTemperature(INT32 Temperature) {
  return (INT32)((float)Temperature * (float)kFanCurveWidth / 100.0f + 0.5f);
}

}  // namespace vexo::widgets
