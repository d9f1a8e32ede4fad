// Setup values as text and back. A value is read only inside the size the caller gives:
// numbers need their width, booleans one byte, dates and times the EFI_TIME fields they read,
// and strings must end inside it; otherwise there is no text. Every text or value block these
// routines hand out is a new zero-filled pool block that the caller frees.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

inline constexpr UINTN kDecimalTextChars = 21;  // 20 characters and the terminator

// *Text = a new text for the value, or null when the kind has no text form, the value does not
// fit its size or memory ran out. Numbers in the base (0 signed, 16 unsigned, 32 hexadecimal).
VOID FormatSetupValue(const VOID *Value, UINTN Size, CHAR16 **Text, UINT32 Kind, UINT8 Base);
// The numeric branch: *Text is null first and stays null for another kind. An unknown base
// gives the empty text.
VOID FormatNumericValue(const VOID *Value, UINTN Size, CHAR16 **Text, UINT32 Kind, UINT8 Base);
// The time branch (kinds 109 and 116; another kind leaves *Text untouched).
VOID FormatTimeValue(const VOID *Value, UINTN Size, CHAR16 **Text, UINT32 Kind, BOOLEAN WithoutSeconds);
// The decimal text of the value and its terminator into at least 21 characters.
VOID FormatDecimalText(INT64 Value, CHAR16 *Buffer);

// Edited text as a value block (8 bytes for numbers, a copy for texts 105, 106, 114). Kinds 107,
// 108 and 109 leave *Value as it was; other kinds and rejected text give null. A decimal number
// beyond 64 bits saturates: a signed kind at its limit by sign, an unsigned one at all bits set.
VOID ParseSetupValue(const CHAR16 *Text, VOID **Value, UINT32 Kind, UINT8 Base);
// True with *Value = a new 8-byte block when every character is a hexadecimal digit and the
// value fits 64 bits (at most 16 significant digits); false leaves *Value untouched.
BOOLEAN ParseHexText(const CHAR16 *Text, VOID **Value);
// The digits the value needs in the base (a minus sign counts in base 0); 0 for zero, for an
// unknown base and for a value that does not fit its size.
UINT16 CountValueDigits(const VOID *Value, UINTN Size, UINT8 Base, UINT32 Kind);
// A numeric value of any width as 64 bits: zero-extended for unsigned kinds, sign-extended for
// signed ones. False (and *Out untouched) for another kind or a value shorter than its width.
BOOLEAN ReadRawValue(const VOID *Value, UINTN Size, UINT64 *Out, UINT32 Kind);

}  // namespace vexo::widgets
