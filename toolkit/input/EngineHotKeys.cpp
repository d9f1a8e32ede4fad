/*
 * Turns a key record into a hot key value and calls the handlers of the table rows that match it
 * and its shift state.
 */
#include "toolkit/input/GuiHotKeys.h"

namespace vexo::toolkit {

BOOLEAN RunEngineHotKey(std::span<const GuiHotKeyRow> Table, const KeyRecord *Key) {
  if (Key == nullptr) return FALSE;
  const UINT32 key = GuiHotKey(Key->ScanCode, Key->UnicodeChar);
  for (const GuiHotKeyRow &row : Table) {
    if (row.Key != key || !MatchKeyShiftState(Key->KeyShiftState, row.ShiftState)) continue;
    // The search goes on after a call, so several rows can answer one key; the result is FALSE
    // either way.
    if (row.Handler != nullptr) row.Handler(0, 0, 0);
  }
  return FALSE;
}

BOOLEAN RunEngineHotKey(const KeyRecord *Key) { return RunEngineHotKey(GuiHotKeyTable(), Key); }

}  // namespace vexo::toolkit
