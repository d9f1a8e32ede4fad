// Text routines of the setting-change lists: the save confirmation's change list and the
// settings text of the profile page name a setting's value the same way.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {
struct SetupControl;
}

namespace vexo::pages {

// Removes the leading blanks of a text of Length characters in place (the rest moved down and
// terminated at its new end). Returns Length.
UINTN TrimLeadingSpaces(CHAR16 *Text, UINTN Length);

// The position of the first of Count option values equal to the control's current value in the
// working copy (its width at its offset, read into a zeroed 16-byte buffer, compared by its
// first 64 bits); 0 when none equals or the value cannot be read.
UINTN FindOptionIndex(const SetupControl *Control, const UINT64 *OptionValues, UINTN Count);

// A new 21-character block holding the whole 64-bit Value: lower-case hexadecimal without
// prefix for base 16, else decimal. SignedWidth (1-8 bytes) reads the value as a signed number
// of that width (a numeric question whose display says signed); 0 reads it unsigned. nullptr
// when no block could be had; the caller frees it.
CHAR16 *FormatNumber(UINTN Base, UINT64 Value, UINTN SignedWidth = 0);

}  // namespace vexo::pages
