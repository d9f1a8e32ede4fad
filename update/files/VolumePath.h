// Volume paths: "fs", a decimal volume number, ':' and a path starting with a backslash.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINT64 kNoVolume = ~(UINT64)0;

// The volume number of a volume path: the text before the first ':' with the runs of 'f' and
// then 's' trimmed and blanks skipped, read as decimal digits. A number beyond 64 bits, or a
// path without ':' or a null path, gives all ones (no volume has that number).
UINT64 ParseVolumeNumber(const CHAR16 *Path);
// Removes the leading and the trailing run of Character from Text, in place.
VOID TrimCharacter(CHAR16 *Text, CHAR16 Character);

}  // namespace vexo
