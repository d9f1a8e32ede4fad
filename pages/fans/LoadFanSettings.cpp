// Builds the fan records from the fan variables and publishes the live ones.
#include <uefi/BoardRegister.h>

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/forms/MainFormSet.h"
#include "pages/board/BoardInfoNeeds.h"
#include "pages/board/BoardInfoState.h"
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanVariables.h"

namespace vexo::pages {
namespace {

// Gathers the stored fan bytes, calibration, feature bytes and sensor offset into one input set,
// then turns it into a DC and a PWM record for each fan of the table. LoadFanSettings reads these
// once and hands them by reference to LoadFan, which picks the control type, fills both records
// and copies the one in use to the live record. Read failures lead to fallbacks instead of
// stopping the load. The records are published as a protocol last, once they hold their values.
struct FanInputs {
  const UINT8 *fans = nullptr;    // "TavoFan"
  const UINT8 *config = nullptr;  // "TavoFanConfig"
  UINT8 calibration[kFanCalibrateDataSize] = {};
  bool calibrated = false;
  UINT32 flags[4] = {};
  UINT8 features[kHwmFeaturesSize] = {};
  bool featuresRead = false;
  UINT8 offset = 0;
};

bool ReadVariable(const CHAR16 *name, const EFI_GUID &guid, VOID *buffer, UINTN size) {
  if (gRT == nullptr) return false;
  UINTN got = size;
  // The firmware takes the size as the buffer's capacity: a longer variable fails, while a shorter
  // one succeeds and leaves the remaining bytes as the caller set them.
  return !EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), nullptr, &got, buffer));
}

// The CPU sensor's offset from the board controller; 0 when it cannot be read.
UINT8 TemperatureOffset() {
  auto *regs = static_cast<BOARD_REGISTER_PROTOCOL *>(LocateBoardProtocol(BOARD_REGISTER_PROTOCOL_GUID));
  if (regs == nullptr || regs->Open == nullptr || regs->Read == nullptr) return 0;
  UINT8 ready = 0;
  if (EFI_ERROR(regs->Open(regs, &ready))) return 0;
  UINT8 offset = 0;
  return EFI_ERROR(regs->Read(regs, BOARD_REGISTER_TEMPERATURE_OFFSET, &offset)) ? 0 : offset;
}

// Stops at 0, since an unsigned subtraction would wrap: 3 minus 5 gives 0, not a huge temperature.
UINT32 Minus(UINT32 value, UINT32 by) { return value > by ? value - by : 0; }

// Slot 0 from the fan's group, slots 1 and 2 shifted by the Turbo and Silent bytes of the
// type; the CPU fan's offset comes off t1 and t2 (DC) or t1 (PWM).
VOID FillPresetCurves(FanRecord &r, const FanDescriptor &fan, UINT32 type, const FanInputs &in) {
  const UINT8 *group = in.config + fan.dcGroup + type * kConfigGroupBytes;
  const UINT8 *turbo = in.config + kConfigTurboDc + type * kConfigShiftPwm;
  const UINT8 *silent = in.config + kConfigSilentDc + type * kConfigShiftPwm;
  const UINT32 offsetPoints = fan.fanId == FAN_ID_FIRST ? (type == kFanControlDc ? 2 : 1) : 0;
  for (UINT32 i = 0; i < FAN_CURVE_POINTS; ++i) {
    const UINT32 off = i >= 1 && i <= offsetPoints ? in.offset : 0;
    // A group holds five temperatures, then four duties, so point i has its duty at byte 5 + i.
    // The fifth point has no stored duty and is fixed at 255.
    const UINT32 y = i < 4 ? group[FAN_CURVE_POINTS + i] : 255;
    r.Curves[0].X[i] = Minus(group[i], off);
    r.Curves[1].X[i] = Minus(Minus(group[i], turbo[i]), off);
    // The Silent shift is added before the offset comes off. With a stored 50, Turbo 5, Silent 4
    // and offset 3, the three slots get 47, 42 and 51.
    r.Curves[2].X[i] = Minus(group[i] + silent[i], off);
    for (UINT32 slot = 0; slot < 3; ++slot) r.Curves[slot].Y[i] = y;
  }
}

VOID FillManualCurve(FanRecord &r, const UINT8 *block, UINT32 type) {
  // Points 1 and 2 have a byte per type, PWM right after DC; point 3 is shared by both types.
  const UINT8 pwm = type == kFanControlPwm ? 1 : 0;
  FAN_CURVE &c = r.Curves[4];
  c.X[0] = r.BaseTemperature;
  c.X[1] = block[kBlockPoint1TempDc + pwm];
  c.X[2] = block[kBlockPoint2TempDc + pwm];
  c.X[3] = block[kBlockPoint3Temp];
  c.X[4] = kFanTopTemperature;
  c.Y[0] = r.MinimumDuty;
  c.Y[1] = FanPercentToDuty(block[kBlockPoint1DutyDc + pwm]);
  c.Y[2] = FanPercentToDuty(block[kBlockPoint2DutyDc + pwm]);
  c.Y[3] = FanPercentToDuty(block[kBlockPoint3Duty]);
  c.Y[4] = 255;
}

UINT32 MinimumDuty(const FanDescriptor &fan, UINT32 type, const FanInputs &in) {
  const UINT32 fallback = type == kFanControlPwm ? 153 : 51;
  if (fan.calibration == kNoCalibration || !in.calibrated) return fallback;
  const UINT32 valid = type == kFanControlPwm ? kCalibratedPwm : kCalibratedDc;
  // The flag must equal the value of the type asked for: a PWM fan with flag 2 gets 153, not its
  // calibrated percentage.
  return in.flags[fan.calibration] == valid ? FanPercentToDuty(in.calibration[fan.calibration]) : fallback;
}

VOID LoadFan(const FanDescriptor &fan, const FanInputs &in) {
  const UINT8 *block = in.fans + fan.block;
  const UINT8 control = block[kBlockControl];
  const bool featurePwm = in.featuresRead && in.features[fan.featureByte] == 1;
  // Stored 2 and 3 force PWM and DC. For 0 and 1 the feature byte decides, so full speed still
  // gets a type; without the feature variable it is DC.
  const UINT32 type = control == kBlockControlPwm || (control <= kBlockControlAuto && featurePwm) ? kFanControlPwm
                                                                                                    : kFanControlDc;
  const UINT32 mode = control == kBlockControlFull ? (UINT32)FanMode::FullSpeed : block[kBlockProfile];
  FanRecord *records[2] = {FanDefaultRecord(fan.fanId, kFanControlDc), FanDefaultRecord(fan.fanId, kFanControlPwm)};
  // Set before the loop, because FillManualCurve copies it into the first point's duty.
  records[type]->MinimumDuty = MinimumDuty(fan, type, in);
  for (UINT32 t = kFanControlDc; t <= kFanControlPwm; ++t) {
    FanRecord &r = *records[t];
    r.Mode = mode;
    r.StopEnabled = t == kFanControlPwm && r.StopAvailable ? block[kBlockFanStop] : 0;
    FillPresetCurves(r, fan, t, in);
    FillManualCurve(r, block, t);
    ClampFanPoints(r.Curves[4].X, kFanTopTemperature, r.BaseTemperature);
  }
  *LiveFanRecord(fan.fanId) = *records[type];
}

VOID InstallFanRecords() {
  // The kept handle makes a second load skip the installation; after a failure it stays null, so
  // the next load tries again.
  if (gFanState.ProtocolHandle != nullptr || gBS == nullptr) return;
  EFI_HANDLE handle = nullptr;
  if (!EFI_ERROR(gBS->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&FAN_RECORD_PROTOCOL_GUID),
                                               EFI_NATIVE_INTERFACE, gFanRecords))) {
    gFanState.ProtocolHandle = handle;
  }
}

}  // namespace

// The fan count of the information table is the board's constant 4. Without "TavoFan" of 90
// bytes and "TavoFanConfig" of 110, every record keeps its defaults and the live ones are the
// DC records.
EFI_STATUS LoadFanSettings() {
  FanInputs in;
  in.calibrated = ReadVariable(u"FanCalibrateData", FAN_CALIBRATE_DATA_GUID, in.calibration, sizeof(in.calibration));
  if (!ReadVariable(u"FanCalibrateFlag", SETUP_VARIABLE_GUID, in.flags, sizeof(in.flags))) {
    // Zero matches neither valid flag, so each fan takes its fallback minimum duty.
    std::fill(std::begin(in.flags), std::end(in.flags), 0u);
  }
  UINT64 fansSize = 0, configSize = 0;
  in.fans = FindBoardVariable(u"TavoFan", SETUP_VARIABLE_GUID, &fansSize);
  in.config = FindBoardVariable(u"TavoFanConfig", SETUP_VARIABLE_GUID, &configSize);
  in.offset = TemperatureOffset();
  in.featuresRead = ReadVariable(u"SetupHWMFeatures", SETUP_VARIABLE_GUID, in.features, sizeof(in.features));

  // LoadFan indexes both blocks without checking bounds. The highest byte read for the shifts is
  // the PWM Silent one at 105 + 4 = 109, the last of 110.
  const bool usable = in.fans != nullptr && fansSize >= kTavoFanSize && in.config != nullptr &&
                      configSize >= kTavoFanConfigSize;
  for (const FanDescriptor &fan : kFans) {
    if (usable) {
      LoadFan(fan, in);
    } else {
      *FanDefaultRecord(fan.fanId, kFanControlDc) = FixedFanRecord(fan.fanId, kFanControlDc);
      *FanDefaultRecord(fan.fanId, kFanControlPwm) = FixedFanRecord(fan.fanId, kFanControlPwm);
      *LiveFanRecord(fan.fanId) = *FanDefaultRecord(fan.fanId, kFanControlDc);
    }
  }
  InstallFanRecords();
  return usable ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace vexo::pages
