// Console control protocol of the firmware framework: text or graphics screen, and a lock on
// standard input that only a password typed on the keyboard releases.
#pragma once

#include "Tables.h"

// Lays out the table of three calls that a caller reaches after locating this GUID: one reads the
// console state, one switches the screen, one locks input. Each call takes the table itself back
// as This.
inline constexpr EFI_GUID EFI_CONSOLE_CONTROL_PROTOCOL_GUID = {
    0xf42f7782, 0x012e, 0x4c12, {0x99, 0x56, 0x49, 0xf9, 0x43, 0x04, 0xf7, 0x21}};

enum EFI_CONSOLE_CONTROL_SCREEN_MODE {
  EfiConsoleControlScreenText,
  EfiConsoleControlScreenGraphics,
  // Follows the last mode, so its value is 2, the number of modes; it is a bound for range checks
  // and not a mode to pass to SetMode.
  EfiConsoleControlScreenMaxValue
};

struct EFI_CONSOLE_CONTROL_PROTOCOL;
typedef EFI_STATUS(EFIAPI *EFI_CONSOLE_CONTROL_PROTOCOL_GET_MODE)(EFI_CONSOLE_CONTROL_PROTOCOL *This,
                                                                  EFI_CONSOLE_CONTROL_SCREEN_MODE *Mode,
                                                                  BOOLEAN *GopUgaExists, BOOLEAN *StdInLocked);
typedef EFI_STATUS(EFIAPI *EFI_CONSOLE_CONTROL_PROTOCOL_SET_MODE)(EFI_CONSOLE_CONTROL_PROTOCOL *This,
                                                                  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode);
typedef EFI_STATUS(EFIAPI *EFI_CONSOLE_CONTROL_PROTOCOL_LOCK_STD_IN)(EFI_CONSOLE_CONTROL_PROTOCOL *This,
                                                                     CHAR16 *Password);

struct EFI_CONSOLE_CONTROL_PROTOCOL {
  EFI_CONSOLE_CONTROL_PROTOCOL_GET_MODE GetMode;
  EFI_CONSOLE_CONTROL_PROTOCOL_SET_MODE SetMode;
  EFI_CONSOLE_CONTROL_PROTOCOL_LOCK_STD_IN LockStdIn;
};
// Three 8-byte pointers: callers reach a routine by its slot, so the order of the members is part
// of the binary interface.
static_assert(sizeof(EFI_CONSOLE_CONTROL_PROTOCOL) == 24);
