// The on-screen keyboard bridge: the board's keyboard draws into the GUI's overlay item instead
// of the screen and reads the pointer only while the pointer is over it. Text fields show it
// when they get the focus; the top menu's button toggles it. Without the keyboard every
// operation returns the locate status and nothing is shown.
#pragma once

#include <uefi/BoardPointer.h>
#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

class CView;

// Locates the keyboard once, gives it the substitutes and starts it; makes the overlay item
// once. EFI_SUCCESS when the bridge is usable.
EFI_STATUS OpenKeyboardBridge();
// The keyboard's show, the overlay visible with the keyboard's place, size and image.
VOID ShowKeyboardOverlay();
// For a text field that got the focus: mode 1 decimal, 2 hexadecimal, 3 text.
EFI_STATUS ShowOnScreenKeyboard(UINT32 Mode);
// For a text field that lost the focus: hides only what a field showed (a keyboard toggled on
// with the button stays), then sets the keyboard's mode 0.
EFI_STATUS HideOnScreenKeyboard();
EFI_STATUS ToggleOnScreenKeyboard();
// True while the point lies strictly inside the shown keyboard and the overlay is not being
// dragged; the keyboard then reads the pointer, else it gets none.
BOOLEAN IsPointerOverKeyboard(INT32 X, INT32 Y);
// A press that ends on the overlay (its frame, bar or image; Hit is the view under the pointer)
// or on the keyboard itself: a text field keeps the keyboard for it.
BOOLEAN IsPointerOnKeyboardOverlay(INT32 X, INT32 Y, const CView *Hit);
// Shows or hides the overlay; a hidden overlay's area is repainted with what lies under it.
VOID SetKeyboardOverlayVisible(BOOLEAN On);
// The session's end: hide, stop, no drawing target, and the keyboard forgotten.
VOID CloseKeyboardBridge();

// Strictly inside the shown keyboard's area and no drag of the overlay.
BOOLEAN IsPointInKeyboard(INT32 X, INT32 Y);
// The keyboard's place and size; FALSE when it cannot say.
BOOLEAN GetKeyboardArea(INT32 *Left, INT32 *Top, UINT32 *Width, UINT32 *Height);

// The substitutes' routines.
EFI_STATUS EFIAPI KeyboardPointerPosition(BOARD_POINTER_PROTOCOL *This, INT32 *X, INT32 *Y, INT32 *Z);
EFI_STATUS EFIAPI KeyboardPointerButtons(BOARD_POINTER_PROTOCOL *This, INT32 *State);
EFI_STATUS EFIAPI KeyboardBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                              EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                              UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta);
EFI_STATUS EFIAPI KeyboardQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber, UINTN *SizeOfInfo,
                                    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info);
EFI_STATUS EFIAPI KeyboardSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber);

// The keyboard's pixels in the overlay, (X, Y) in screen pixels and rows Stride bytes apart.
// Only the part of the rectangle inside the keyboard area is written or read.
VOID WriteKeyboardPixels(const UINT8 *Buffer, INT32 X, INT32 Y, UINT32 Width, UINT32 Height, UINTN Stride);
VOID ReadKeyboardPixels(UINT8 *Buffer, INT32 X, INT32 Y, UINT32 Width, UINT32 Height, UINTN Stride);

}  // namespace vexo::toolkit
