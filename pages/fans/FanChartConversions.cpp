/*
 * Converts fan curves between temperature and duty and the chart's pixels. The conversions
 * overwrite the curve in place, so the caller must know which unit it holds and not convert twice.
 */
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanTuningLayout.h"
#include "widgets/FanCurveCoordinates.h"

namespace vexo::pages {

VOID FanCurveToChart(FAN_CURVE *Curve, UINT32 Width, UINT32 Height) {
  if (Curve == nullptr) return;
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    const float percent = (float)FanDutyToPercent(Curve->Y[i]);
    Curve->X[i] = (UINT32)((float)Width * (float)Curve->X[i] / 100.0f + 0.5f);
    // Pixels count downwards, so the percent is taken from the height: 25 percent on a height of
    // 300 gives 300 - 75 = 225. The added 0.5 rounds to the nearest pixel.
    Curve->Y[i] = (UINT32)((float)Height - percent * (float)Height / 100.0f + 0.5f);
  }
}

VOID ChartToFanCurve(FAN_CURVE *Curve) {
  if (Curve == nullptr) return;
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    Curve->X[i] = (UINT32)widgets::FanTemperatureAt((INT32)Curve->X[i]);
    Curve->Y[i] = FanPercentToDuty((UINT32)widgets::FanDutyPercentAt((INT32)Curve->Y[i]));
  }
}

VOID FanRecordToChart(FAN_RECORD *Record) {
  if (Record == nullptr) return;
  for (FAN_CURVE &curve : Record->Curves) {
    FanCurveToChart(&curve, (UINT32)widgets::kFanCurveWidth, (UINT32)widgets::kFanCurveHeight);
  }
}

}  // namespace vexo::pages
