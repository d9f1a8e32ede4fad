// The graphical pages' hot keys: rows of {key, shift state, handler, flag} that
// RunEngineHotKey compares with a key the focused item did not use.
#pragma once

#include <uefi/KeyCode.h>
#include <uefi/Uefi.h>

#include <span>

#include "toolkit/input/InputNeeds.h"

namespace vexo::toolkit {

// Called with (0, 0, 0); the result is ignored.
typedef UINTN (*GuiHotKeyHandler)(UINTN, UINTN, UINTN);

struct GuiHotKeyRow {
  UINT32 Key;         // the key record's first four bytes: scan code low, character high
  UINT32 ShiftState;  // compared with MatchKeyShiftState
  GuiHotKeyHandler Handler;  // null: the row does nothing
  UINT64 Flag;
};
static_assert(sizeof(GuiHotKeyRow) == 24);

constexpr UINT32 GuiHotKey(UINT16 ScanCode, CHAR16 Character) { return (UINT32)ScanCode | ((UINT32)Character << 16); }

// Runs the handler of every row whose key and shift state match the record, in table order.
// Returns FALSE (the key stays unused for the caller).
BOOLEAN RunEngineHotKey(std::span<const GuiHotKeyRow> Table, const KeyRecord *Key);
// The same over the pages' table.
BOOLEAN RunEngineHotKey(const KeyRecord *Key);

}  // namespace vexo::toolkit
