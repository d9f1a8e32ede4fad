// Reading one key with a 50 ms wait, and mapping keys to engine actions through the
// key-mapping hook.
#pragma once

#include <uefi/KeyCode.h>

#include "engine/text/EngineAction.h"

namespace vexo {

inline constexpr UINT64 kKeyWaitUnits = 500000;  // 50 ms in 100 ns units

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
