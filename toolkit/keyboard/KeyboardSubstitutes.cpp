// The interfaces the keyboard is given in place of the screen and the pointer.
#include <uefi/OnScreenKeyboard.h>

#include "toolkit/ToolkitState.h"
#include "toolkit/keyboard/KeyboardBridge.h"
#include "widgets/KeyboardOverlay.h"

namespace vexo::toolkit {
namespace {

// 0 with the outputs untouched while no keyboard is open, EFI_UNSUPPORTED while it is hidden,
// else EFI_SUCCESS when the real pointer is over the keyboard.
EFI_STATUS PointerOverKeyboardStatus(INT32 *x, INT32 *y, INT32 *z) {
  const KeyboardBridgeState &bridge = gToolkit.Keyboard;
  if (bridge.Keyboard == nullptr) return EFI_SUCCESS;
  // Hidden gets a status of its own because both callers pass EFI_UNSUPPORTED on without writing
  // their outputs, while for EFI_NOT_READY they write neutral values.
  if (!bridge.Keyboard->Shown) return EFI_UNSUPPORTED;
  BOARD_POINTER_PROTOCOL *pointer = bridge.Pointer;
  if (pointer == nullptr || pointer->GetPosition == nullptr) return EFI_NOT_READY;
  if (EFI_ERROR(pointer->GetPosition(pointer, x, y, z))) return EFI_NOT_READY;
  return IsPointInKeyboard(*x, *y) ? EFI_SUCCESS : EFI_NOT_READY;
}

}  // namespace

EFI_STATUS EFIAPI KeyboardPointerPosition(BOARD_POINTER_PROTOCOL *This, INT32 *X, INT32 *Y, INT32 *Z) {
  if (X == nullptr || Y == nullptr || Z == nullptr) return EFI_INVALID_PARAMETER;
  // The helper also reports EFI_SUCCESS without a keyboard, so without this test the zeros below
  // would be stored in the caller's outputs.
  if (gToolkit.Keyboard.Keyboard == nullptr) return EFI_SUCCESS;
  INT32 x = 0, y = 0, z = 0;
  const EFI_STATUS status = PointerOverKeyboardStatus(&x, &y, &z);
  if (status == EFI_UNSUPPORTED) return status;
  // The helper may have filled in a real position before finding it outside the keyboard; it is
  // dropped so that the keyboard sees 0, 0, 0 instead.
  if (EFI_ERROR(status)) x = y = z = 0;
  *X = x;
  *Y = y;
  *Z = z;
  return status;
}

EFI_STATUS EFIAPI KeyboardPointerButtons(BOARD_POINTER_PROTOCOL *This, INT32 *State) {
  if (State == nullptr) return EFI_INVALID_PARAMETER;
  if (gToolkit.Keyboard.Keyboard == nullptr) return EFI_SUCCESS;
  INT32 x = 0, y = 0, z = 0;
  EFI_STATUS status = PointerOverKeyboardStatus(&x, &y, &z);
  if (status == EFI_UNSUPPORTED) return status;
  INT32 code = BOARD_POINTER_NO_BUTTON;
  BOARD_POINTER_PROTOCOL *pointer = gToolkit.Keyboard.Pointer;
  // Success here means the helper found a pointer interface and the pointer over the keyboard, so
  // the interface is not null. Buttons are not read otherwise: a press elsewhere on the screen
  // reaches the keyboard as no button.
  if (!EFI_ERROR(status) && (pointer->GetButtonState == nullptr || EFI_ERROR(pointer->GetButtonState(pointer, &code)))) {
    status = EFI_NOT_READY;
  }
  *State = EFI_ERROR(status) ? BOARD_POINTER_NO_BUTTON : code;
  return status;
}

EFI_STATUS EFIAPI KeyboardQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber, UINTN *SizeOfInfo,
                                    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gToolkit.Keyboard.Gop;
  if (gop == nullptr || gop->QueryMode == nullptr) return EFI_UNSUPPORTED;
  // The real interface goes in as the instance, not This, which is the substitute.
  return gop->QueryMode(gop, ModeNumber, SizeOfInfo, Info);
}

EFI_STATUS EFIAPI KeyboardSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gToolkit.Keyboard.Gop;
  if (gop == nullptr || gop->SetMode == nullptr) return EFI_UNSUPPORTED;
  // Passed through like QueryMode, so a mode the keyboard sets applies to the real screen and not
  // just to the overlay.
  return gop->SetMode(gop, ModeNumber);
}

// As Graphics Output does: the buffer rectangle starts at (SourceX, SourceY) for writes and at
// (DestinationX, DestinationY) for reads, rows Delta bytes apart (0: Width x 4).
EFI_STATUS EFIAPI KeyboardBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                              EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                              UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta) {
  KeyboardBridgeState &bridge = gToolkit.Keyboard;
  CView *content = bridge.Overlay != nullptr ? bridge.Overlay->GetContentView() : nullptr;
  if (bridge.OverlayView == nullptr || content == nullptr) return EFI_NOT_FOUND;
  // The pixel routines take INT32 positions and UINT32 sizes; above 0x7FFFFFFF a position would
  // turn negative in the casts below.
  if (Width > 0x7FFFFFFF || Height > 0x7FFFFFFF || SourceX > 0x7FFFFFFF || SourceY > 0x7FFFFFFF ||
      DestinationX > 0x7FFFFFFF || DestinationY > 0x7FFFFFFF) {
    return EFI_INVALID_PARAMETER;
  }
  // With Delta 0 and a Width of 100 the rows lie 400 bytes apart.
  const UINTN stride = Delta != 0 ? Delta : Width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  if (BltOperation == EfiBltVideoToBltBuffer) {
    if (BltBuffer == nullptr) return EFI_INVALID_PARAMETER;
    // For a stride of 400 and a destination of (10, 2) the first pixel lies 2 x 400 + 10 x 4 = 840
    // bytes into the buffer.
    UINT8 *at = reinterpret_cast<UINT8 *>(BltBuffer) + DestinationY * stride + DestinationX * sizeof(UINT32);
    ReadKeyboardPixels(at, (INT32)SourceX, (INT32)SourceY, (UINT32)Width, (UINT32)Height, stride);
  } else if (BltOperation == EfiBltBufferToVideo) {
    // A write without a buffer is taken as a request to hide the keyboard, so it succeeds where a
    // read without one is refused.
    if (BltBuffer == nullptr) {
      SetKeyboardOverlayVisible(FALSE);
      return EFI_SUCCESS;
    }
    // Each write shows the overlay, so drawing after a hide brings it back.
    SetKeyboardOverlayVisible(TRUE);
    const UINT8 *at = reinterpret_cast<const UINT8 *>(BltBuffer) + SourceY * stride + SourceX * sizeof(UINT32);
    WriteKeyboardPixels(at, (INT32)DestinationX, (INT32)DestinationY, (UINT32)Width, (UINT32)Height, stride);
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
