// Kept apart from the show and hide routines so a program can stand in a keyboard of its own
// for the pointer check alone.
#include <uefi/OnScreenKeyboard.h>

#include "toolkit/ToolkitState.h"
#include "toolkit/keyboard/KeyboardBridge.h"

namespace vexo::toolkit {

BOOLEAN IsPointerOverKeyboard(INT32 X, INT32 Y) {
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = gToolkit.Keyboard.Keyboard;
  if (keyboard == nullptr) return FALSE;
  const BOOLEAN over = IsPointInKeyboard(X, Y);
  if (keyboard->SetPointerSource != nullptr) {
    keyboard->SetPointerSource(keyboard, over ? &gToolkit.Keyboard.PointerSubstitute : nullptr);
  }
  return over;
}

}  // namespace vexo::toolkit
