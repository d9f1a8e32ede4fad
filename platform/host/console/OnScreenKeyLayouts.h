// The key layouts of the board's on-screen keyboard: a keypad of digits (mode 1) and a full
// text layout (every other mode). A row is a run of keys of a width in grid units; every row of
// a layout fills the same number of units.
#pragma once

#include <uefi/BaseTypes.h>

#include <span>

namespace vexo::host {

enum class KeyAction : UINT8 { Type, Caps };

struct OnScreenKey {
  const char *Label;  // ASCII, drawn centred
  UINT8 Units;        // width in grid units
  UINT16 ScanCode;
  CHAR16 Char;        // for letters the upper-case one; Caps off types the lower case
  KeyAction Action = KeyAction::Type;
};

struct OnScreenKeyRow {
  std::span<const OnScreenKey> Keys;
};

struct OnScreenKeyLayout {
  std::span<const OnScreenKeyRow> Rows;
  UINT32 Units;  // of every row
};

const OnScreenKeyLayout &DigitLayout();
const OnScreenKeyLayout &TextLayout();

}  // namespace vexo::host
