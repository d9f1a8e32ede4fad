// Bounded parsing of EFI_LOAD_OPTION records (Boot####, Driver####) from variable data.
#pragma once

#include "boot/options/BootOptionRecord.h"

namespace vexo {

// Fills Record's attributes, description, device path and optional data from Data.
// EFI_INVALID_PARAMETER when the head, the terminated description or the file path list does
// not fit in Size bytes (nothing is read past Data + Size). A file path list that is not a
// well-formed device path inside its length leaves the record's path empty.
EFI_STATUS ParseLoadOption(const VOID *Data, UINTN Size, BootOptionRecord *Record);

// "Boot1A2F" -> 0x1A2F: the four hexadecimal digits after a prefix of PrefixChars characters.
// FALSE when any of them is not a hexadecimal digit.
BOOLEAN ParseOptionNumber(const CHAR16 *Name, UINTN PrefixChars, UINT16 *Number);

// "Boot%04X" / "Driver%04X" / "Key%04X" into a new text.
std::u16string OptionVariableName(const CHAR16 *Prefix, UINT16 Number);

}  // namespace vexo
