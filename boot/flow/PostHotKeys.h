// The POST hot keys: DEL, F2 or '.' request setup, F8 the boot menu, a Key#### key boots its
// option, TAB leaves the full-screen logo.
#pragma once

#include <uefi/KeyCode.h>

#include "boot/flow/BootFlowState.h"

namespace vexo {

// Reads the waiting key (type-ahead behind it is dropped) and acts on it; the status of the
// last key read (EFI_NOT_READY when none was waiting).
EFI_STATUS ReadPostHotKeys();

using HotKeyChecker = BOOLEAN (*)(CHAR16 Character, UINT16 ScanCode, UINT32 ShiftState,
                                  BootFlowRowCallback *Callback);
// TRUE when a board checker claimed the key; its row callback is kept for condition 0x1005.
BOOLEAN RunHotKeyCheckers(const KeyRecord &Key);

}  // namespace vexo
