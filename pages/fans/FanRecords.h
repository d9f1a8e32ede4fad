// The fan records: the DC and PWM default record of each fan, the live records published
// through FanRecordProtocol, the mode -> curve slot mapping and the percent <-> duty
// conversions every reader shares.
#pragma once

#include <uefi/FanRecord.h>
#include <uefi/Uefi.h>

#include "lib/FanCurvePoints.h"  // ClampFanPoints

struct FAN_HARDWARE_PROTOCOL;

namespace vexo::pages {

using FanRecord = FAN_RECORD;

enum class FanMode : UINT32 { Standard = 0, Silent = 1, Turbo = 2, Manual = 3, FullSpeed = 4 };
inline constexpr UINT32 kFanModeCount = 5;
inline constexpr UINT32 kFanControlDc = 0;
inline constexpr UINT32 kFanControlPwm = 1;
inline constexpr UINT32 kFanTopTemperature = 75;
inline constexpr UINT32 kFanPumpId = 20;

// The curve slot a mode uses; kFanModeCount (no slot) for any other mode.
UINT32 FanCurveSlot(UINT32 Mode);

// What the setup knows of each fan it tunes: its "TavoFan" block, its "TavoFanConfig" groups,
// its calibration index, its "SetupHWMFeatures" byte and its header on the chip.
struct FanDescriptor {
  UINT32 fanId;
  UINT8 block;        // first "TavoFan" byte
  UINT8 dcGroup;      // first "TavoFanConfig" byte of the DC group; the PWM group follows
  UINT8 calibration;  // index into the calibration variables, kNoCalibration none
  UINT8 featureByte;  // "SetupHWMFeatures" byte
  UINT8 header;       // chip header 1-4, 0 none
  UINT8 gpioIndex;    // SetFanControlGpio index
};
inline constexpr UINT8 kNoCalibration = 0xFF;
inline constexpr UINT32 kFanCount = 5;
inline constexpr FanDescriptor kFans[kFanCount] = {
    {14, 0, 0, 0, 0, 1, 0},                            // CPU fan
    {15, 18, 18, 1, 2, 2, 1},                          // chassis fan 1
    {16, 36, 36, 2, 3, 3, 2},                          // chassis fan 2
    {17, 54, 54, 3, 4, 4, 3},                          // chassis fan 3
    {20, 72, 72, kNoCalibration, 6, 0, 5},  // the fifth fan: no page, no header
};
// The descriptor of a fan id, or nullptr.
const FanDescriptor *FindFan(UINT32 FanId);

struct FanRecordState {
  FanRecord Defaults[kFanCount][2];  // by kFans order, then control type (DC, PWM)
  FanRecord Live[FAN_RECORD_COUNT];  // gFanRecords, by fan id - 14
  EFI_HANDLE ProtocolHandle = nullptr;        // FanRecordProtocol, installed once
  FAN_HARDWARE_PROTOCOL *Hardware = nullptr;  // the board's fan controller once located
};
extern FanRecordState gFanState;
inline FanRecord (&gFanRecords)[FAN_RECORD_COUNT] = gFanState.Live;
VOID ResetFanState();

// A record holding only the fixed fields of its fan and type (the FanDefaultRecords row).
FanRecord FixedFanRecord(UINT32 FanId, UINT32 ControlType);
// The default record of a fan and control type (0 DC, 1 PWM), or nullptr.
FanRecord *FanDefaultRecord(UINT32 FanId, UINT32 ControlType);
// The live record of a fan, or nullptr.
FanRecord *LiveFanRecord(UINT32 FanId);

// trunc(p * 255 / 100 + 0.5) and trunc(v * 100 / 255 + 0.5) in single precision.
UINT32 FanPercentToDuty(UINT32 Percent);
UINT32 FanDutyToPercent(UINT32 Duty);


}  // namespace vexo::pages
