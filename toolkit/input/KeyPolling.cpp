#include <uefi/KeyCode.h>

#include "engine/hooks/HookDispatch.h"
#include "toolkit/input/InputPolling.h"
#include "toolkit/loop/GuiManager.h"

namespace vexo::toolkit {
namespace {

// Keys drained behind the first in one poll; a keyboard that never runs dry cannot hold the
// pass.
constexpr UINTN kMaxDrainedKeys = 64;

}  // namespace

INTN PollKeyboard(CGuiManager *Manager) {
  if (Manager == nullptr) return -1;
  if (KeyCodeProtocol *keyCode = Manager->KeyCode) {
    // A failed read leaves the last key's record as it was.
    KeyRecord key{};
    if (EFI_ERROR(ReadKeyStroke(keyCode, &key))) return -1;
    Manager->Key = key;
    KeyRecord scratch{};
    for (UINTN i = 0; i < kMaxDrainedKeys && !EFI_ERROR(ReadKeyStroke(keyCode, &scratch)); ++i) {
    }
  } else if (EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *textIn = Manager->TextInputEx) {
    EFI_KEY_DATA raw{};
    if (EFI_ERROR(textIn->ReadKeyStrokeEx(textIn, &raw))) return -1;
    Manager->RawKey = raw;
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
