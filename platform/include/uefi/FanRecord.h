// The fan records the setup publishes to other drivers: one 224-byte record per fan id
// 14-20, the array itself being the protocol's interface.
#pragma once

#include <cstddef>

#include "Tables.h"

inline constexpr EFI_GUID FAN_RECORD_PROTOCOL_GUID = {
    0x668a01c6, 0x3a88, 0x4c0a, {0x91, 0x52, 0xa1, 0xb8, 0x3f, 0xb8, 0x41, 0x96}};

inline constexpr UINT32 FAN_CURVE_POINTS = 5;
inline constexpr UINT32 FAN_CURVE_SLOTS = 5;
inline constexpr UINT32 FAN_RECORD_COUNT = 7;  // fan ids 14-20
inline constexpr UINT32 FAN_ID_FIRST = 14;

// A temperature-to-duty curve: temperatures in degrees C, duties 0-255.
struct FAN_CURVE {
  UINT32 X[FAN_CURVE_POINTS];
  UINT32 Y[FAN_CURVE_POINTS];
};
static_assert(sizeof(FAN_CURVE) == 40);

struct FAN_RECORD {
  UINT32 FanId;
  UINT32 Mode;         // 0 Standard, 1 Silent, 2 Turbo, 3 Manual, 4 Full Speed
  UINT32 ControlType;  // 0 DC, 1 PWM, 2 no PWM/DC choice
  UINT8 StopAvailable;
  UINT8 StopEnabled;
  UINT8 Reserved[2];
  FAN_CURVE Curves[FAN_CURVE_SLOTS];  // by slot: Standard, Turbo, Silent, Full Speed, Manual
  UINT32 BaseTemperature;             // x[0] of the manual curve
  UINT32 MinimumDuty;
};
static_assert(sizeof(FAN_RECORD) == 224);
static_assert(offsetof(FAN_RECORD, FanId) == 0);
static_assert(offsetof(FAN_RECORD, Mode) == 4);
static_assert(offsetof(FAN_RECORD, ControlType) == 8);
static_assert(offsetof(FAN_RECORD, StopAvailable) == 12);
static_assert(offsetof(FAN_RECORD, StopEnabled) == 13);
static_assert(offsetof(FAN_RECORD, Reserved) == 14);
static_assert(offsetof(FAN_RECORD, Curves) == 16);
static_assert(offsetof(FAN_RECORD, Curves) + 1 * sizeof(FAN_CURVE) == 56);
static_assert(offsetof(FAN_RECORD, Curves) + 2 * sizeof(FAN_CURVE) == 96);
static_assert(offsetof(FAN_RECORD, Curves) + 3 * sizeof(FAN_CURVE) == 136);
static_assert(offsetof(FAN_RECORD, Curves) + 4 * sizeof(FAN_CURVE) == 176);
static_assert(offsetof(FAN_RECORD, BaseTemperature) == 216);
static_assert(offsetof(FAN_RECORD, MinimumDuty) == 220);
