// The board's on-screen keyboard: another driver's keyboard drawn through a Graphics Output
// interface it is given and worked through a pointer interface it is given; a tapped key reaches
// the console keyboard as an ordinary key. Routines sit at fixed byte offsets, each taking the
// interface first; the shown byte is a field of the table itself.
#pragma once

#include <cstddef>

#include "BoardPointer.h"
#include "GraphicsOutput.h"
#include "Tables.h"

inline constexpr EFI_GUID ON_SCREEN_KEYBOARD_PROTOCOL_GUID = {
    0x96fd60f3, 0x0bc8, 0x4a11, {0x84, 0xf1, 0x2e, 0xb1, 0xcb, 0x5b, 0xa5, 0xa3}};

// Modes of SetMode.
inline constexpr UINTN ON_SCREEN_KEYBOARD_MODE_OFF = 0;
inline constexpr UINTN ON_SCREEN_KEYBOARD_MODE_DIGITS = 1;
inline constexpr UINTN ON_SCREEN_KEYBOARD_MODE_TEXT = 3;

struct ON_SCREEN_KEYBOARD_PROTOCOL;
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_CALL)(ON_SCREEN_KEYBOARD_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_SET_MODE)(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Mode);
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_GET_SIZE)(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINT32 *Width,
                                                        UINT32 *Height);
// Screen position of the keyboard's top-left pixel; the reserved argument is 0.
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_MOVE)(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Reserved, INT32 Top,
                                                    INT32 Left);
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_GET_POSITION)(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Reserved,
                                                            INT32 *Top, INT32 *Left);
// The pointer the keyboard reads, or null for none.
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_SET_POINTER)(ON_SCREEN_KEYBOARD_PROTOCOL *This,
                                                           BOARD_POINTER_PROTOCOL *Pointer);
// The Graphics Output the keyboard draws through while Enable is set.
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_SET_TARGET)(ON_SCREEN_KEYBOARD_PROTOCOL *This,
                                                          EFI_GRAPHICS_OUTPUT_PROTOCOL *Target, UINTN Enable);
// Fills *Pixels (width x height Blt pixels, rows packed) with the whole keyboard.
typedef EFI_STATUS(EFIAPI *ON_SCREEN_KEYBOARD_GET_IMAGE)(ON_SCREEN_KEYBOARD_PROTOCOL *This, VOID **Pixels);

struct ON_SCREEN_KEYBOARD_PROTOCOL {
  ON_SCREEN_KEYBOARD_CALL Start;                     // 0x00
  ON_SCREEN_KEYBOARD_CALL Reserved08;                // 0x08
  ON_SCREEN_KEYBOARD_CALL Reserved10;                // 0x10
  ON_SCREEN_KEYBOARD_CALL Show;                      // 0x18
  ON_SCREEN_KEYBOARD_CALL Hide;                      // 0x20
  ON_SCREEN_KEYBOARD_CALL Reserved28;                // 0x28
  ON_SCREEN_KEYBOARD_CALL Reserved30;                // 0x30
  ON_SCREEN_KEYBOARD_SET_MODE SetMode;               // 0x38
  ON_SCREEN_KEYBOARD_GET_SIZE GetSize;               // 0x40
  ON_SCREEN_KEYBOARD_MOVE Move;                      // 0x48
  ON_SCREEN_KEYBOARD_GET_POSITION GetPosition;       // 0x50
  ON_SCREEN_KEYBOARD_SET_POINTER SetPointerSource;   // 0x58
  BOOLEAN Shown;                                     // 0x60 the keyboard is shown
  ON_SCREEN_KEYBOARD_CALL Stop;                      // 0x68
  ON_SCREEN_KEYBOARD_SET_TARGET SetDrawingTarget;    // 0x70
  ON_SCREEN_KEYBOARD_CALL Reserved78;                // 0x78
  ON_SCREEN_KEYBOARD_GET_IMAGE GetImage;             // 0x80
};
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, Show) == 0x18);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, Hide) == 0x20);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, SetMode) == 0x38);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, GetSize) == 0x40);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, Move) == 0x48);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, GetPosition) == 0x50);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, SetPointerSource) == 0x58);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, Shown) == 0x60);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, Stop) == 0x68);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, SetDrawingTarget) == 0x70);
static_assert(offsetof(ON_SCREEN_KEYBOARD_PROTOCOL, GetImage) == 0x80);
