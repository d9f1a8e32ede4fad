// The board's fan controller: register bytes of the hardware-monitor chip by bank, and the
// two GPIO dwords that switch each fan between PWM and DC drive.
#pragma once

#include "Tables.h"

inline constexpr EFI_GUID FAN_HARDWARE_PROTOCOL_GUID = {
    0x6903637d, 0xedb3, 0x4b98, {0xa0, 0xc3, 0xd4, 0xac, 0x7e, 0x87, 0x8b, 0xc3}};

struct FAN_HARDWARE_PROTOCOL;
typedef EFI_STATUS(EFIAPI *FAN_HARDWARE_UNUSED)(FAN_HARDWARE_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *FAN_HARDWARE_READ)(UINT8 Bank, UINT8 Register, UINT8 *Value);
typedef EFI_STATUS(EFIAPI *FAN_HARDWARE_WRITE)(UINT8 Bank, UINT8 Register, UINT8 Value);

struct FAN_HARDWARE_PROTOCOL {
  FAN_HARDWARE_UNUSED Routine1;  // routines 1-4 are the board's own
  FAN_HARDWARE_UNUSED Routine2;
  FAN_HARDWARE_UNUSED Routine3;
  FAN_HARDWARE_UNUSED Routine4;
  FAN_HARDWARE_READ ReadRegister;    // routine 5
  FAN_HARDWARE_WRITE WriteRegister;  // routine 6
};
static_assert(sizeof(FAN_HARDWARE_PROTOCOL) == 6 * sizeof(VOID *));

// A fan's bit set in both dwords drives it as DC; set in the first only, as PWM.
inline constexpr UINT64 FAN_GPIO_SELECT = 0xFEC30000;
inline constexpr UINT64 FAN_GPIO_DC = 0xFEC30008;

// Chip registers (header n = 1-4, k = n - 1).
inline constexpr UINT8 FAN_BANK_CURVE = 0;   // 0x60 + 8k .. 0x65 + 8k, enable bits, 0x0A
inline constexpr UINT8 FAN_BANK_SLOPE = 2;   // 0x10 + 16k .. 0x19 + 16k
inline constexpr UINT8 FAN_REG_STOP = 0x60;
inline constexpr UINT8 FAN_REG_START_TEMP = 0x61;
inline constexpr UINT8 FAN_REG_FULL_TEMP = 0x62;
inline constexpr UINT8 FAN_REG_START_DUTY = 0x63;
inline constexpr UINT8 FAN_REG_SLOPE = 0x64;
inline constexpr UINT8 FAN_REG_SLOPE_HIGH = 0x65;
inline constexpr UINT8 FAN_REG_BREAK_TEMP = 0x10;
inline constexpr UINT8 FAN_REG_SLOPE_CHANGE = 0x11;
inline constexpr UINT8 FAN_REG_SEGMENT3 = 0x13;
inline constexpr UINT8 FAN_REG_SEGMENT4 = 0x15;
inline constexpr UINT8 FAN_REG_SEGMENT5 = 0x19;
inline constexpr UINT8 FAN_REG_UPDATE = 0x0A;  // bit 7 pulsed after every curve
inline constexpr UINT8 FAN_STOP_OFF = 0x80;
// The curve-enable register of header n: 0x14 + n, 0x1E for header 4.
constexpr UINT8 FanEnableRegister(UINT8 Header) { return Header == 4 ? 0x1E : (UINT8)(0x14 + Header); }
