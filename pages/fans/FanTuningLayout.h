// The fan tuning page's fixed part: its 29 layout rows and their own-key rules and styles, the
// fans it lists, the mode buttons' styles by mode, and the conversions between record units
// (degrees, duty 0-255) and the 495 x 246 curve area's pixels.
#pragma once

#include <uefi/FanRecord.h>
#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

// Own keys of the rows.
inline constexpr UINT32 kFanRootKey = 0xA000;
inline constexpr UINT32 kFanVeilKey = 0xA001;  // the dimming and the band share it
inline constexpr UINT32 kFanBackgroundActiveKey = 0xA003;
inline constexpr UINT32 kFanBackgroundInactiveKey = 0xA004;
inline constexpr UINT32 kFanColumnKey = 0xA005;
inline constexpr UINT32 kFanListKey = 0xA006;
inline constexpr UINT32 kFanOptimizeKey = 0xA007;
inline constexpr UINT32 kFanSwitchBarKey = 0xA00B;
inline constexpr UINT32 kFanPwmDcKey = 0xA00C;
inline constexpr UINT32 kFanEditorsKey = 0xA00D;
inline constexpr UINT32 kFanControlsKey = 0xA00E;
inline constexpr UINT32 kFanModeBarKey = 0xA00F;
inline constexpr UINT32 kFanOffButtonKey = 0xA016;
inline constexpr UINT32 kFanOffLabelKey = 0xA017;
inline constexpr UINT32 kFanButtonBarKey = 0xA018;
inline constexpr UINT32 kFanUndoKey = 0xA019;
inline constexpr UINT32 kFanApplyKey = 0xA01A;
inline constexpr UINT32 kFanExitKey = 0xA01C;

// Styles the page code finds nodes by.
inline constexpr UINT32 kFanButtonStyle = 43017;
inline constexpr UINT32 kFanEditorStyle = 0xE000;
inline constexpr UINT32 kFanPointStyle = 0xE001;  // 0xE001-0xE005, one per point
inline constexpr UINT32 kFanUndoStyle = 43033;
inline constexpr UINT32 kFanApplyStyle = 43080;
inline constexpr UINT32 kFanPwmDcStyle = 43020;
inline constexpr UINT32 kFanSwitchBarStyle = 43019;
inline constexpr UINT32 kFanOffButtonStyle = 43030;
inline constexpr UINT32 kFanOffLabelStyle = 43031;
inline constexpr UINT32 kFanBackgroundActiveStyle = 43011;
inline constexpr UINT32 kFanBackgroundInactiveStyle = 43012;

inline constexpr UINT32 kFanTuningRowCount = 29;
const StaticPageTable &FanTuningPageTable();

struct FanListRow {
  UINT32 FanId;
  UINT32 NameId;  // HII string of the driver's package
  UINT32 StopCapable;
};
inline constexpr UINT32 kFanListCount = 4;
inline constexpr FanListRow FanListTable[kFanListCount] = {
    {14, 267, 0},  // "CPU FAN"
    {15, 268, 1},  // "CHA1 FAN"
    {16, 269, 1},  // "CHA2 FAN"
    {17, 270, 1},  // "CHA3 FAN"
};

// The mode buttons' styles by mode number (0 Standard, 1 Silent, 2 Turbo, 3 Manual, 4 Full Speed).
inline constexpr UINT32 FanModeButtonIds[5] = {43025, 43026, 43027, 43029, 43028};

// A curve in record units into a w x h chart: x := trunc(w t / 100 + 0.5),
// y := trunc(h - p h / 100 + 0.5) with p the duty's percent.
VOID FanCurveToChart(FAN_CURVE *Curve, UINT32 Width, UINT32 Height);
// A 495 x 246 chart curve back into record units.
VOID ChartToFanCurve(FAN_CURVE *Curve);
// FanCurveToChart (495, 246) on all five curves of the record.
VOID FanRecordToChart(FAN_RECORD *Record);

}  // namespace vexo::pages
