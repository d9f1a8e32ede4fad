// The board controller's registers (the board variant, the temperature offset ...).
#pragma once

#include "Tables.h"

inline constexpr EFI_GUID BOARD_REGISTER_PROTOCOL_GUID = {
    0x9851740c, 0x22e0, 0x440d, {0x90, 0x90, 0xef, 0x2d, 0x71, 0xc2, 0x51, 0xc9}};

inline constexpr UINT32 BOARD_REGISTER_VARIANT = 0x83B0;  // bits 3-0 variant, bit 7 a flag
inline constexpr UINT32 BOARD_REGISTER_TEMPERATURE_OFFSET = 0x8290;

struct BOARD_REGISTER_PROTOCOL;
typedef EFI_STATUS(EFIAPI *BOARD_REGISTER_WRITE)(BOARD_REGISTER_PROTOCOL *This, UINT32 Register, UINT8 Value);
typedef EFI_STATUS(EFIAPI *BOARD_REGISTER_READ)(BOARD_REGISTER_PROTOCOL *This, UINT32 Register, UINT8 *Value);
typedef EFI_STATUS(EFIAPI *BOARD_REGISTER_GET_COUNT)(BOARD_REGISTER_PROTOCOL *This, UINT32 *Count);
typedef EFI_STATUS(EFIAPI *BOARD_REGISTER_OPEN)(BOARD_REGISTER_PROTOCOL *This, UINT8 *Ready);

struct BOARD_REGISTER_PROTOCOL {
  BOARD_REGISTER_WRITE Write;         // routine 1
  BOARD_REGISTER_READ Read;           // routine 2
  BOARD_REGISTER_GET_COUNT GetCount;  // routine 3
  BOARD_REGISTER_WRITE WriteNoWait;   // routine 4
  BOARD_REGISTER_OPEN Open;           // routine 5: must succeed before the temperature offset is read
};
