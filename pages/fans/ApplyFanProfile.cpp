// A fan tuning choice: kept in the "TavoFan" working copy (saved with the other settings) and
// the records, and programmed on the hardware at once.
#include <algorithm>

#include "engine/forms/MainFormSet.h"
#include "pages/board/BoardInfoState.h"
#include "pages/fans/FanProgramming.h"
#include "pages/fans/FanVariables.h"

namespace vexo::pages {
namespace {

// Points holds FAN_CURVE_POINTS temperatures followed by as many duties. Both records take them
// unchanged, while the block stores points 1 to 3 as bytes, with the duties turned into percent.
VOID StoreManualCurve(UINT8 *block, FanRecord &live, FanRecord &chosen, const UINT32 *points, bool pwm, UINT8 stop) {
  if (pwm && live.FanId != FAN_ID_FIRST) {
    block[kBlockFanStop] = stop;
    live.StopEnabled = stop;
  }
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    chosen.Curves[4].X[i] = live.Curves[4].X[i] = points[i];
    chosen.Curves[4].Y[i] = live.Curves[4].Y[i] = points[FAN_CURVE_POINTS + i];
  }
  const UINT32 *x = points;
  const UINT32 *y = points + FAN_CURVE_POINTS;
  // The DC and PWM bytes of points 1 and 2 lie side by side, so p picks between them; point 3 is
  // shared by both.
  const UINT8 p = pwm ? 1 : 0;
  block[kBlockProfile] = (UINT8)FanMode::Manual;
  block[kBlockPoint3Temp] = (UINT8)std::min(x[3], kFanTopTemperature);
  block[kBlockPoint1TempDc + p] = (UINT8)x[1];
  block[kBlockPoint2TempDc + p] = (UINT8)x[2];
  block[kBlockPoint1DutyDc + p] = (UINT8)FanDutyToPercent(std::max(y[1], live.MinimumDuty));
  block[kBlockPoint2DutyDc + p] = (UINT8)FanDutyToPercent(y[2]);
  const UINT32 top = FanDutyToPercent(y[3]);
  // A last duty under the fan's minimum, or one above 100 percent, is stored as 100, so the curve
  // still ends at full speed.
  block[kBlockPoint3Duty] = (UINT8)(y[3] >= live.MinimumDuty && top <= 100 ? top : 100);
}

}  // namespace

// The checks come before the first store, so a refused choice changes neither the working copy nor
// the records. The pump accepts the manual mode alone.
VOID ApplyFanProfile(UINT32 FanId, UINT32 Mode, const UINT32 *Points, UINT32 PwmFlag, UINT8 StopFlag) {
  LocateFanHardware();
  if (gBoardInfo.Access == nullptr) gBoardInfo.Access = LocateSetupVariableAccess();
  if (gBoardInfo.Access == nullptr) return;
  const FanDescriptor *fan = FindFan(FanId);
  if (fan == nullptr || Mode >= kFanModeCount) return;
  if (FanId == kFanPumpId && Mode != (UINT32)FanMode::Manual) return;
  if (Mode == (UINT32)FanMode::Manual && Points == nullptr) return;
  UINT64 size = 0;
  UINT8 *fans = FindBoardVariable(u"TavoFan", SETUP_VARIABLE_GUID, &size);
  // The size test keeps the block's offsets inside the variable.
  if (fans == nullptr || size < kTavoFanSize) return;
  UINT8 *block = fans + fan->block;
  const bool pwm = PwmFlag != 0;
  FanRecord &live = *LiveFanRecord(FanId);
  FanRecord &chosen = *FanDefaultRecord(FanId, pwm ? kFanControlPwm : kFanControlDc);

  // Full speed has its own control value, set below. It leaves the profile byte as it was, so the
  // earlier profile remains stored.
  if (Mode != (UINT32)FanMode::FullSpeed) block[kBlockControl] = pwm ? kBlockControlPwm : kBlockControlDc;
  live.Mode = Mode;
  if (Mode == (UINT32)FanMode::Manual) {
    StoreManualCurve(block, live, chosen, Points, pwm, StopFlag);
  } else if (Mode == (UINT32)FanMode::FullSpeed) {
    block[kBlockControl] = kBlockControlFull;
  } else {
    block[kBlockProfile] = (UINT8)Mode;
  }
  // Runs last, so that a manual curve is already in the chosen record. The pump's choice is stored
  // but not programmed here, and DC control passes a stop flag of 0.
  if (FanId != kFanPumpId) ProgramFanHeader(chosen, Mode, pwm ? StopFlag : 0);
}

}  // namespace vexo::pages
