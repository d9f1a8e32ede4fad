/*
 * Holds the fan records in one global state and answers lookups into it. The default records are
 * built at compile time with their fixed fields, one DC and one PWM record per row of kFans.
 * Defaults are found by a fan's position in kFans, live records by fan id less FAN_ID_FIRST, so
 * the two indexes must not be mixed. Unknown fans, types and modes give nullptr or kFanModeCount,
 * which callers test before use.
 */
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanTuningPage.h"

#include <algorithm>

namespace vexo::pages {
namespace {

// Mode -> curve slot: Standard 0, Silent 2, Turbo 1, Manual 4, Full Speed 3.
constexpr UINT32 kModeSlots[kFanModeCount] = {0, 2, 1, 4, 3};

constexpr FanRecord DefaultRecord(UINT32 fanId, UINT32 type) {
  FanRecord r{};
  r.FanId = fanId;
  r.ControlType = type;
  // Fan stop needs PWM control and is withheld from the first fan id, the CPU fan.
  r.StopAvailable = type == kFanControlPwm && fanId != FAN_ID_FIRST ? 1 : 0;
  // Full Speed: flat out from 0 degrees.
  FAN_CURVE &full = r.Curves[3];
  full.X[0] = 0;
  full.Y[0] = 255;
  for (UINT32 i = 1; i < FAN_CURVE_POINTS; ++i) {
    full.X[i] = 100;
    full.Y[i] = 255;
  }
  r.BaseTemperature = fanId == kFanPumpId ? 20 : 0;
  // These floors are duty steps: 153 of 255 is 60 percent and 51 is 20 percent.
  r.MinimumDuty = type == kFanControlPwm ? 153 : 51;
  return r;
}

}  // namespace


// FanDefaultRecords: the fixed fields of both records of each fan; loads fill in the rest.
constexpr FanRecordState InitialFanState() {
  FanRecordState state{};
  for (UINT32 i = 0; i < kFanCount; ++i) {
    state.Defaults[i][kFanControlDc] = DefaultRecord(kFans[i].fanId, kFanControlDc);
    state.Defaults[i][kFanControlPwm] = DefaultRecord(kFans[i].fanId, kFanControlPwm);
  }
  return state;
}

constinit FanRecordState gFanState = InitialFanState();

VOID ResetFanState() {
  gFanState = InitialFanState();
  gFanTuning = FanTuningState{};
}

FanRecord FixedFanRecord(UINT32 FanId, UINT32 ControlType) { return DefaultRecord(FanId, ControlType); }

UINT32 FanCurveSlot(UINT32 Mode) { return Mode < kFanModeCount ? kModeSlots[Mode] : kFanModeCount; }

const FanDescriptor *FindFan(UINT32 FanId) {
  for (const FanDescriptor &fan : kFans) {
    if (fan.fanId == FanId) return &fan;
  }
  return nullptr;
}

FanRecord *FanDefaultRecord(UINT32 FanId, UINT32 ControlType) {
  const FanDescriptor *fan = FindFan(FanId);
  if (fan == nullptr || ControlType > kFanControlPwm) return nullptr;
  // The descriptor's offset in kFans is the row, so fan 20 uses row 4 here but entry 6 of Live.
  return &gFanState.Defaults[fan - kFans][ControlType];
}

FanRecord *LiveFanRecord(UINT32 FanId) {
  return FindFan(FanId) != nullptr ? &gFanState.Live[FanId - FAN_ID_FIRST] : nullptr;
}

// Adding 0.5 before the cast rounds to nearest: 50 percent gives 127.5, then 128, and 128 converts
// back to 50.
UINT32 FanPercentToDuty(UINT32 Percent) { return (UINT32)((float)Percent * 255.0f / 100.0f + 0.5f); }
UINT32 FanDutyToPercent(UINT32 Duty) { return (UINT32)((float)Duty * 100.0f / 255.0f + 0.5f); }

}  // namespace vexo::pages
