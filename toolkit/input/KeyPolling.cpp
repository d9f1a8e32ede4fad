#include <uefi/KeyCode.h>

#include "engine/hooks/HookDispatch.h"
#include "toolkit/input/InputPolling.h"
#include "toolkit/loop/GuiManager.h"

namespace vexo::toolkit {
namespace {

// Keys drained behind the first in one poll; a keyboard that never runs dry cannot hold the
// pass.
constexpr UINTN kMaxDrainedKeys = 64;

EFI_STATUS ReadKeyCode(KeyCodeProtocol *KeyCode, KeyRecord *Key) {
  EFI_STATUS status = KeyCode->ReadKey(KeyCode, Key);
  if (!EFI_ERROR(status) && IsKeyStateOnly(*Key)) return EFI_NOT_READY;
  return status;
}

}  // namespace

INTN PollKeyboard(CGuiManager *Manager) {
  if (Manager == nullptr) return -1;
  if (KeyCodeProtocol *keyCode = Manager->KeyCode) {
    if (EFI_ERROR(ReadKeyCode(keyCode, &Manager->Key))) return -1;
    KeyRecord scratch{};
    for (UINTN i = 0; i < kMaxDrainedKeys && !EFI_ERROR(ReadKeyCode(keyCode, &scratch)); ++i) {
    }
  } else if (EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *textIn = Manager->TextInputEx) {
    if (EFI_ERROR(textIn->ReadKeyStrokeEx(textIn, &Manager->RawKey))) return -1;
    Manager->Key.ScanCode = Manager->RawKey.Key.ScanCode;
    Manager->Key.UnicodeChar = Manager->RawKey.Key.UnicodeChar;
    Manager->Key.KeyShiftState = Manager->RawKey.KeyState.KeyShiftState;
    Manager->Key.KeyToggleState = Manager->RawKey.KeyState.KeyToggleState;
  } else {
    return -1;
  }
  BroadcastKey(Manager);
  return 0;
}

VOID BroadcastKey(CGuiManager *Manager) {
  if (Manager == nullptr) return;
  KeyRecord copy = Manager->Key;
  const UINT32 action = MapKeyToActionHook(&copy);
  for (UINTN i = 0; i < kKeyListenerCount; ++i) {
    if (CKeyListener *listener = Manager->KeyListeners[i]) listener->OnKeyAction(action);
  }
}

}  // namespace vexo::toolkit
