// Reading one key with a 50 ms wait, and mapping keys to engine actions through the
// key-mapping hook.
#pragma once

#include <uefi/KeyCode.h>

#include "engine/text/EngineAction.h"

namespace vexo {

inline constexpr UINT64 kKeyWaitUnits = 500000;  // 50 ms in 100 ns units

// Where the console's keys are read: the board's key-code protocol on the console-input handle,
// else Simple Text Input Ex there, else the console's plain Simple Text Input (a firmware that is
// not the board's own, or a shell's console wrapper). The first one found is used.
struct ConsoleKeys {
  KeyCodeProtocol *KeyCode = nullptr;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *TextInEx = nullptr;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *TextIn = nullptr;

  bool Found() const { return KeyCode != nullptr || TextInEx != nullptr || TextIn != nullptr; }
  EFI_EVENT WaitForKey() const;
  // One key; a state-only report reads as EFI_NOT_READY, no reader as EFI_NOT_FOUND.
  EFI_STATUS Read(KeyRecord *Key) const;
};
ConsoleKeys FindConsoleKeys();

// One key from the console input, waiting at most 50 ms; type-ahead behind it is dropped.
// EFI_NOT_READY when no key (or only a modifier) came.
EFI_STATUS ReadKeyWithTimeout(KeyRecord *Key);

// The default mapping (the hook's routine): the first matching table row, else letter,
// digit or none. Returns an EngineAction value.
UINT32 MapKeyToAction(KeyRecord *Key);

// What every text-mode object uses: the mapping through HOOK_MAP_KEY_ACTION.
EngineAction MapKey(const KeyRecord &Key);

// Scan code, character and shift state of a key equal those of a wanted key.
bool KeyMatches(const KeyRecord &Key, UINT16 ScanCode, CHAR16 Character, UINT32 ShiftState);

}  // namespace vexo
