// The on-screen keyboard bridge's globals: the board keyboard once located, the two substitute
// interfaces it is given in place of the screen and the pointer, the overlay item that shows
// its pixels, and why it is shown.
#pragma once

#include <uefi/BoardPointer.h>
#include <uefi/GraphicsOutput.h>
#include <uefi/OnScreenKeyboard.h>

namespace vexo::widgets {
class CKeyboardOverlay;
}

namespace vexo::toolkit {

class CView;

struct KeyboardBridgeState {
  ON_SCREEN_KEYBOARD_PROTOCOL *Keyboard = nullptr;  // null until opened
  // The real interfaces the substitutes pass through to.
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = nullptr;
  BOARD_POINTER_PROTOCOL *Pointer = nullptr;
  // Graphics Output shaped: QueryMode and SetMode of the real one, KeyboardBlt, the real Mode.
  EFI_GRAPHICS_OUTPUT_PROTOCOL DrawingSubstitute{};
  // The real pointer's table with KeyboardPointerPosition and KeyboardPointerButtons.
  BOARD_POINTER_PROTOCOL PointerSubstitute{};
  // Held by its view under the root's content view.
  widgets::CKeyboardOverlay *Overlay = nullptr;
  CView *OverlayView = nullptr;
  BOOLEAN ToggledOn = FALSE;      // shown with the top-menu button
  BOOLEAN ShownForField = FALSE;  // shown for a text field
};

}  // namespace vexo::toolkit
