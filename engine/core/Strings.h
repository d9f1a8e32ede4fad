// UTF-16 and ASCII string helpers that hand back new pool blocks, and number text.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

CHAR16 *DuplicateWideString(const CHAR16 *Text);
CHAR8 *DuplicateAsciiString(const CHAR8 *Text);
// One character per byte; bytes above 0x7F keep their value as the character code.
CHAR16 *AsciiToWideAlloc(const CHAR8 *Text);
// The low byte of every character, terminator included.
CHAR8 *WideToAsciiAlloc(const CHAR16 *Text);

// Appends Source to Dest, a buffer of DestChars characters; what does not fit is cut.
// FALSE when the text was cut.
BOOLEAN AppendWideString(CHAR16 *Dest, UINTN DestChars, const CHAR16 *Source);

// 0 when the first Count characters are equal (or both end equal before); else the first
// differing character of A minus that of B, as unsigned 16-bit values.
INTN CompareWideStringN(const CHAR16 *A, const CHAR16 *B, UINTN Count);

// The first occurrence of Needle in Haystack, or nullptr; an empty needle gives Haystack.
const CHAR16 *FindWideSubstring(const CHAR16 *Haystack, const CHAR16 *Needle);

enum class NumberRadix : UINT32 { Decimal = 10, Hexadecimal = 16, SignedDecimal = 32 };
// Decimal, hexadecimal or signed decimal digits up to the first other character; any other
// selector, or no digits, gives 0.
INT64 ParseWideNumber(const CHAR16 *Text, UINT32 Radix);

// "%d" above 9, else "0%d"; Buffer holds 10 characters. Returns Buffer.
CHAR16 *FormatTwoDigits(UINTN Number, CHAR16 *Buffer);

}  // namespace vexo
