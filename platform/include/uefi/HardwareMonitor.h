// The board's hardware monitor and its voltage regulators. The routines take no interface
// pointer: each board has one monitor chip and one regulator per rail.
#pragma once

#include "Tables.h"

inline constexpr EFI_GUID HARDWARE_MONITOR_PROTOCOL_GUID = {
    0x4f52a445, 0x7682, 0x45ab, {0xce, 0xb2, 0x15, 0x2e, 0x0c, 0x2d, 0xb4, 0xe6}};

// Sensor ids of the monitor.
inline constexpr UINT16 HWM_SENSOR_CPU_TEMPERATURE = 2353;
inline constexpr UINT16 HWM_SENSOR_BOARD_TEMPERATURE = 2355;
inline constexpr UINT16 HWM_SENSOR_CPU_FAN = 2357;
inline constexpr UINT16 HWM_SENSOR_CHASSIS_FAN1 = 2359;
inline constexpr UINT16 HWM_SENSOR_CHASSIS_FAN2 = 2361;
inline constexpr UINT16 HWM_SENSOR_CHASSIS_FAN3 = 2363;
inline constexpr UINT16 HWM_SENSOR_PUMP = 2365;
inline constexpr UINT16 HWM_SENSOR_CPU_CORE_VOLTAGE = 2367;
inline constexpr UINT16 HWM_SENSOR_3V3 = 2369;
inline constexpr UINT16 HWM_SENSOR_5V = 2371;
inline constexpr UINT16 HWM_SENSOR_12V = 2373;

typedef INT32(EFIAPI *HWM_READ_SENSOR)(UINT16 SensorId);

struct HARDWARE_MONITOR_PROTOCOL {
  HWM_READ_SENSOR GetTemperature;  // tenths of a degree C
  HWM_READ_SENSOR GetVoltage;      // mV
  HWM_READ_SENSOR GetFanSpeed;     // RPM; 0 when no fan turns or the sensor is unknown
};
static_assert(sizeof(HARDWARE_MONITOR_PROTOCOL) == 24);

// A voltage regulator: every rail's protocol has this one routine, under its own GUID.
typedef EFI_STATUS(EFIAPI *BOARD_VOLTAGE_GET)(UINT64 *Millivolts);
struct BOARD_VOLTAGE_PROTOCOL {
  BOARD_VOLTAGE_GET GetVoltage;
};

inline constexpr EFI_GUID CPU_CORE_VOLTAGE_PROTOCOL_GUID = {
    0x2ae82c66, 0x56f0, 0x47cc, {0xac, 0x88, 0x64, 0x13, 0xdf, 0x3d, 0x2b, 0x13}};
inline constexpr EFI_GUID VDDP_VOLTAGE_PROTOCOL_GUID = {
    0x6afc9097, 0x9a43, 0x4bdc, {0x80, 0xbf, 0x48, 0x71, 0x67, 0x96, 0x7d, 0xb8}};
inline constexpr EFI_GUID DRAM_VOLTAGE_PROTOCOL_GUID = {
    0x6895bf48, 0x92a7, 0x4aae, {0xbd, 0xc8, 0x7e, 0x8b, 0x12, 0x31, 0xc4, 0xff}};
inline constexpr EFI_GUID VTTDDR_VOLTAGE_PROTOCOL_GUID = {
    0xd9e31335, 0x3eae, 0x43a0, {0x92, 0x7d, 0x35, 0x3e, 0x73, 0x0e, 0x9c, 0x02}};
inline constexpr EFI_GUID PLL_VOLTAGE_PROTOCOL_GUID = {
    0x7a820971, 0x026c, 0x4413, {0x85, 0x09, 0xd1, 0x28, 0x27, 0x4a, 0x2b, 0x7b}};
inline constexpr EFI_GUID SB_VOLTAGE_PROTOCOL_GUID = {
    0x100b7135, 0x7e0d, 0x4f78, {0xa0, 0x11, 0x5c, 0xbd, 0x68, 0x39, 0xe9, 0x2a}};
inline constexpr EFI_GUID CLDO_VDDP_VOLTAGE_PROTOCOL_GUID = {
    0x9655d846, 0x8f47, 0x4c1c, {0xbc, 0x18, 0x97, 0xc1, 0x83, 0x73, 0x93, 0xae}};
inline constexpr EFI_GUID VDDG_CCD_VOLTAGE_PROTOCOL_GUID = {
    0xba096440, 0x09fb, 0x4703, {0xa9, 0xfb, 0x10, 0xef, 0x9c, 0xa4, 0x07, 0x78}};
inline constexpr EFI_GUID VDDG_IOD_VOLTAGE_PROTOCOL_GUID = {
    0xb5c460ec, 0xf065, 0x4b46, {0xa4, 0x6c, 0x57, 0xa5, 0x79, 0xb0, 0xbd, 0xa3}};
