// The fan variables: the "TavoFan" block bytes and "TavoFanConfig" layout, and the names and
// GUIDs of the calibration and monitor-feature variables.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

inline constexpr EFI_GUID FAN_CALIBRATE_DATA_GUID = {
    0x948343ac, 0xa700, 0x4fab, {0x91, 0xc1, 0xac, 0x27, 0xc1, 0x6a, 0x0c, 0xc3}};
inline constexpr UINT64 kTavoFanSize = 90;
inline constexpr UINT64 kTavoFanConfigSize = 110;
inline constexpr UINTN kFanCalibrateDataSize = 4;
inline constexpr UINTN kFanCalibrateFlagSize = 16;
inline constexpr UINTN kHwmFeaturesSize = 7;

// "TavoFan" block bytes.
enum FanBlockByte : UINT8 {
  kBlockControl = 0,  // 0 full speed, 1 type from "SetupHWMFeatures", 2 PWM, 3 DC
  kBlockProfile = 1,
  kBlockPoint3Temp = 5,
  kBlockPoint3Duty = 6,
  kBlockPoint2TempDc = 7,   // + 1 for PWM
  kBlockPoint2DutyDc = 9,   // + 1 for PWM
  kBlockPoint1TempDc = 11,  // + 1 for PWM
  kBlockPoint1DutyDc = 13,  // + 1 for PWM
  kBlockFanStop = 15,
};
inline constexpr UINT8 kBlockControlFull = 0;
inline constexpr UINT8 kBlockControlAuto = 1;
inline constexpr UINT8 kBlockControlPwm = 2;
inline constexpr UINT8 kBlockControlDc = 3;

// "TavoFanConfig": a 9-byte {t0..t4, d0..d3} group per fan and type, then the Turbo
// decrements and the Silent increments per point, DC then PWM.
inline constexpr UINT8 kConfigGroupBytes = 9;
inline constexpr UINT8 kConfigTurboDc = 90;
inline constexpr UINT8 kConfigSilentDc = 100;
inline constexpr UINT8 kConfigShiftPwm = 5;  // the PWM shifts follow the DC ones

// The calibration flags: 1 the PWM calibration is valid, 2 the DC one.
inline constexpr UINT32 kCalibratedPwm = 1;
inline constexpr UINT32 kCalibratedDc = 2;

}  // namespace vexo::pages
