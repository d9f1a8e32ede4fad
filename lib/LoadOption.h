// Bounded reading of EFI_LOAD_OPTION records (Boot####, Driver####, SysPrep####) and the names of
// their variables. Shared by the boot options, the host's loaders and the build tools.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/LoadOption.h>

#include <string>
#include <vector>

namespace vexo {

struct LoadOptionFields {
  UINT32 Attributes = 0;
  std::u16string Description;
  std::vector<UINT8> DevicePath;    // the file path list; empty when it was not a valid path
  std::vector<UINT8> OptionalData;  // everything behind the file path list
};

// EFI_INVALID_PARAMETER when the head, the terminated description or the file path list does
// not fit in Size bytes (nothing is read past Data + Size). A file path list that is not a
// well-formed device path inside its length leaves DevicePath empty.
EFI_STATUS ReadLoadOption(const VOID *Data, UINTN Size, LoadOptionFields *Fields);

// "Boot1A2F" -> 0x1A2F: the four hexadecimal digits after a prefix of PrefixChars characters.
// FALSE when any of them is not a hexadecimal digit.
BOOLEAN ParseOptionNumber(const CHAR16 *Name, UINTN PrefixChars, UINT16 *Number);

// "Boot%04X" / "Driver%04X" / "Key%04X" into a new text.
std::u16string OptionVariableName(const CHAR16 *Prefix, UINT16 Number);

}  // namespace vexo
