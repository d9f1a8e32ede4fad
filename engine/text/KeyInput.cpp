/*
 * Reads a single key from the best console protocol available and translates it into an engine
 * action. ReadKeyWithTimeout looks up the protocols afresh on each call, waits on the key event
 * together with a timer, then reads the key and empties what is queued behind it. MapKey goes
 * through the hook, while MapKeyToAction does the table search.
 */
#include "engine/text/KeyInput.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/KeyActionTable.h"

namespace vexo {

// The lookup stops at the first protocol found and leaves the others null. WaitForKey and Read
// test in the same order, so the event waited on and the reader belong to the same protocol.
ConsoleKeys FindConsoleKeys() {
  ConsoleKeys keys;
  if (gST == nullptr || gBS == nullptr) return keys;
  keys.KeyCode = ProtocolOf<KeyCodeProtocol>(gST->ConsoleInHandle, KEY_CODE_PROTOCOL_GUID);
  if (keys.KeyCode != nullptr) return keys;
  keys.TextInEx =
      ProtocolOf<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(gST->ConsoleInHandle, EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID);
  if (keys.TextInEx == nullptr) keys.TextIn = gST->ConIn;
  return keys;
}

EFI_EVENT ConsoleKeys::WaitForKey() const {
  if (KeyCode != nullptr) return KeyCode->WaitForKey;
  if (TextInEx != nullptr) return TextInEx->WaitForKeyEx;
  return TextIn != nullptr ? TextIn->WaitForKey : nullptr;
}

EFI_STATUS ConsoleKeys::Read(KeyRecord *Key) const {
  if (KeyCode != nullptr) return ReadKeyStroke(KeyCode, Key);
  if (TextInEx != nullptr) return ReadKeyStroke(TextInEx, Key);
  return TextIn != nullptr ? ReadKeyStroke(TextIn, Key) : EFI_NOT_FOUND;
}

EFI_STATUS ReadKeyWithTimeout(KeyRecord *Key) {
  if (Key == nullptr || gST == nullptr || gBS == nullptr) return EFI_INVALID_PARAMETER;
  const ConsoleKeys keys = FindConsoleKeys();
  EFI_EVENT wait = keys.WaitForKey();
  if (wait == nullptr) return EFI_NOT_FOUND;

  EFI_EVENT timer = nullptr;
  EFI_STATUS status = CreateTimerEvent(&timer, nullptr, nullptr, TimerRelative, kKeyWaitUnits, TPL_CALLBACK);
  if (EFI_ERROR(status)) return status;
  // The key event comes first, so index 0 means a key and anything else ends as EFI_NOT_READY.
  EFI_EVENT events[2] = {wait, timer};
  UINTN index = 1;  // a failed wait counts as the timer
  gBS->WaitForEvent(2, events, &index);
  // Closed before the result is examined, so no return below leaks the timer.
  CloseEventAndClear(&timer);
  if (index != 0) return EFI_NOT_READY;

  status = keys.Read(Key);
  if (EFI_ERROR(status)) return status;
  // Type-ahead is dropped: one call yields one key. The queue the firmware keeps is bounded.
  for (;;) {
    KeyRecord scratch{};
    if (EFI_ERROR(keys.Read(&scratch))) break;
  }
  return EFI_SUCCESS;
}

bool KeyMatches(const KeyRecord &Key, UINT16 ScanCode, CHAR16 Character, UINT32 ShiftState) {
  return Key.ScanCode == ScanCode && Key.UnicodeChar == Character && MatchKeyShiftState(Key.KeyShiftState, ShiftState);
}

// Table rows win over the character classes, which ignore scan code and shift state. For example,
// 7 has no row and becomes Digit, while * matches nothing and gives 0.
UINT32 MapKeyToAction(KeyRecord *Key) {
  if (Key == nullptr) return 0;
  for (const KeyActionRow &row : KeyActionTable) {
    if (KeyMatches(*Key, row.ScanCode, row.Character, row.ShiftState)) return row.Action;
  }
  const CHAR16 c = Key->UnicodeChar;
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return static_cast<UINT32>(EngineAction::Letter);
  if (c >= u'0' && c <= u'9') return static_cast<UINT32>(EngineAction::Digit);
  return 0;
}

EngineAction MapKey(const KeyRecord &Key) { return static_cast<EngineAction>(MapKeyToActionHook(&Key)); }

}  // namespace vexo
