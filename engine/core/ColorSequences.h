// ESC '[' n ';' n ';' n 'm' colour sequences that the engine's strings may carry. These
// helpers find, copy, parse or remove them; the text drawing turns them into attributes.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kColorSequenceChars = 12;

// A new copy without any colour sequence (also the visible "\x1b[" form), or nullptr.
CHAR16 *StripColorSequences(const CHAR16 *Text);

// Copies the last sequence of Text into Buffer (kColorSequenceChars, always terminated);
// leaves Buffer untouched when Text holds none.
VOID CopyColorSequence(const CHAR16 *Text, CHAR16 *Buffer);

// Index of the closing 'm' of the sequence at Text, or 0 when Text is not one. The numbers
// reached are stored (255 when a field had no digit); the others keep the caller's values.
UINTN ParseColorSequence(const CHAR16 *Text, UINT8 *First, UINT8 *Second, UINT8 *Last);

}  // namespace vexo
