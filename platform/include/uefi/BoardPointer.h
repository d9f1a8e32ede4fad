// The board's pointer protocol: an absolute pointer inside a range, read as a position and a
// button-state code. Its routines sit at fixed byte offsets; the graphical setup calls them there.
#pragma once

#include <cstddef>

#include "Tables.h"

inline constexpr EFI_GUID BOARD_POINTER_PROTOCOL_GUID = {
    0xc7a7030c, 0xc3d8, 0x45ee, {0xbe, 0xd9, 0x5d, 0x9e, 0x76, 0x76, 0x29, 0x53}};

// Button-state codes returned by GetButtonState.
inline constexpr INT32 BOARD_POINTER_NO_BUTTON = 0;
inline constexpr INT32 BOARD_POINTER_SECONDARY = 1;
inline constexpr INT32 BOARD_POINTER_THIRD = 4;
inline constexpr INT32 BOARD_POINTER_PRIMARY = 6;
inline constexpr INT32 BOARD_POINTER_WHEEL_UP = 7;
inline constexpr INT32 BOARD_POINTER_WHEEL_DOWN = 10;

// Cursor modes of SetCursorMode.
inline constexpr UINTN BOARD_POINTER_CURSOR_HIDDEN = 0;
inline constexpr UINTN BOARD_POINTER_CURSOR_SHOWN = 2;

struct BOARD_POINTER_PROTOCOL;
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_CALL)(BOARD_POINTER_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_SET_RANGE)(BOARD_POINTER_PROTOCOL *This, INT32 X0, INT32 Y0, INT32 X1,
                                                    INT32 Y1);
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_SET_POSITION)(BOARD_POINTER_PROTOCOL *This, INT32 X, INT32 Y);
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_GET_POSITION)(BOARD_POINTER_PROTOCOL *This, INT32 *X, INT32 *Y, INT32 *Z);
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_GET_CODE)(BOARD_POINTER_PROTOCOL *This, INT32 *Code);
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_SET_VALUE)(BOARD_POINTER_PROTOCOL *This, UINTN Value);
// The two routines below receive the caller's pointer-device object, whose second pointer-sized
// field is this protocol's interface.
typedef BOOLEAN(EFIAPI *BOARD_POINTER_IS_BUSY)(VOID *Device);
typedef EFI_STATUS(EFIAPI *BOARD_POINTER_TICK)(VOID *Device);

struct BOARD_POINTER_PROTOCOL {
  BOARD_POINTER_CALL Reset;                   // 0x00
  BOARD_POINTER_CALL Update;                  // 0x08 samples the device before a reading
  BOARD_POINTER_SET_RANGE SetRange;           // 0x10
  BOARD_POINTER_CALL Resume;                  // 0x18
  BOARD_POINTER_CALL Pause;                   // 0x20
  BOARD_POINTER_SET_POSITION SetPosition;     // 0x28
  BOARD_POINTER_GET_POSITION GetPosition;     // 0x30
  BOARD_POINTER_GET_CODE GetButtons;          // 0x38 raw bits: 1 primary, 2 secondary, 4 third
  BOARD_POINTER_SET_VALUE SetAcceleration;    // 0x40
  BOARD_POINTER_GET_CODE GetButtonState;      // 0x48 one of the BOARD_POINTER_* codes
  BOARD_POINTER_CALL Reserved50;              // 0x50
  BOARD_POINTER_CALL Reserved58;              // 0x58
  BOARD_POINTER_CALL Stop;                    // 0x60
  BOARD_POINTER_CALL Start;                   // 0x68
  BOARD_POINTER_CALL Reserved70;              // 0x70
  BOARD_POINTER_CALL Reserved78;              // 0x78
  BOARD_POINTER_SET_VALUE SetCursorMode;      // 0x80
  BOARD_POINTER_CALL Reserved88;              // 0x88
  BOARD_POINTER_CALL Reserved90;              // 0x90
  BOARD_POINTER_IS_BUSY IsBusy;               // 0x98
  BOARD_POINTER_TICK Tick;                    // 0xA0
};
static_assert(offsetof(BOARD_POINTER_PROTOCOL, Update) == 0x08);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, SetRange) == 0x10);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, Resume) == 0x18);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, Pause) == 0x20);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, GetPosition) == 0x30);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, SetAcceleration) == 0x40);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, GetButtonState) == 0x48);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, Stop) == 0x60);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, SetCursorMode) == 0x80);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, IsBusy) == 0x98);
static_assert(offsetof(BOARD_POINTER_PROTOCOL, Tick) == 0xA0);
