// The key-to-action table, searched in order; a row matches a key whose scan code and
// character are equal and whose shift state matches the row's.
#pragma once

#include <uefi/SimpleText.h>

#include <cstddef>

#include "engine/text/EngineAction.h"

namespace vexo {

#pragma pack(push, 1)
// Packed to 12 bytes with the gaps spelled out as reserved fields; the asserts below pin the
// offsets. Action is one byte, so an EngineAction above 255 would not fit.
struct KeyActionRow {
  UINT8 Action;
  UINT8 Reserved0;
  CHAR16 Character;
  UINT16 ScanCode;
  UINT16 Reserved1;
  UINT32 ShiftState;
};
#pragma pack(pop)
static_assert(sizeof(KeyActionRow) == 12);
static_assert(offsetof(KeyActionRow, Character) == 2);
static_assert(offsetof(KeyActionRow, ScanCode) == 4);
static_assert(offsetof(KeyActionRow, ShiftState) == 8);

constexpr KeyActionRow Row(EngineAction action, CHAR16 character, UINT16 scan, UINT32 shift = 0) {
  return {static_cast<UINT8>(action), 0, character, scan, 0, shift};
}

// KeyMatches hands this mask to MatchKeyShiftState and does not compare it for plain equality.
inline constexpr UINT32 kEitherShift = EFI_SHIFT_STATE_VALID | EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED;

// Each row sets a character or a scan code and leaves the other 0, and both must match. The two
// tab rows differ only in shift state. Lowercase k and m are caught here as scrolling, while K has
// no row and falls through to Letter in MapKeyToAction.
inline constexpr KeyActionRow KeyActionTable[] = {
    Row(EngineAction::Enter, CHAR_CARRIAGE_RETURN, 0),
    Row(EngineAction::NextField, CHAR_TAB, 0),
    Row(EngineAction::PreviousField, CHAR_TAB, 0, kEitherShift),
    Row(EngineAction::DeleteBack, CHAR_BACKSPACE, 0),
    Row(EngineAction::Decrease, u'-', 0),
    Row(EngineAction::Space, u' ', 0),
    Row(EngineAction::Increase, u'+', 0),
    Row(EngineAction::Left, 0, SCAN_LEFT),
    Row(EngineAction::Right, 0, SCAN_RIGHT),
    Row(EngineAction::Up, 0, SCAN_UP),
    Row(EngineAction::Down, 0, SCAN_DOWN),
    Row(EngineAction::Escape, 0, SCAN_ESC),
    Row(EngineAction::PageUp, 0, SCAN_PAGE_UP),
    Row(EngineAction::PageDown, 0, SCAN_PAGE_DOWN),
    Row(EngineAction::ScrollUp, u'k', 0),
    Row(EngineAction::ScrollDown, u'm', 0),
    Row(EngineAction::Home, 0, SCAN_HOME),
    Row(EngineAction::End, 0, SCAN_END),
};
// Adding or removing a row means changing this count as well.
static_assert(sizeof(KeyActionTable) / sizeof(KeyActionTable[0]) == 18);

}  // namespace vexo
