// The walk over every variable name with GetNextVariableName, shared by the load-option
// enumeration and the Key#### load.
#pragma once

#include <uefi/UnicodeCollation.h>

#include <functional>

namespace vexo {

// Visit gets each name (terminated) with its size in bytes including the terminator. The
// buffer starts at 80 bytes and grows to the size asked for on EFI_BUFFER_TOO_SMALL; the walk
// ends at EFI_NOT_FOUND, at any other error, and after kMaxVariableNames names.
inline constexpr UINTN kMaxVariableNames = 0x10000;
VOID WalkVariableNames(const std::function<VOID(const CHAR16 *Name, UINTN NameBytes)> &Visit);

// Unicode Collation 2, else Unicode Collation; the lookup's status when neither exists.
EFI_STATUS LocateCollation(EFI_UNICODE_COLLATION_PROTOCOL **Collation);

// Case-insensitive match of a name against a MetaiMatch pattern.
BOOLEAN NameMatches(EFI_UNICODE_COLLATION_PROTOCOL *Collation, const CHAR16 *Name, const CHAR16 *Pattern);

}  // namespace vexo
