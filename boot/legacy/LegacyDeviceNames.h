// Display names of legacy (BBS) devices: the location from the device path, the device-type
// word, the BBS description string and the disk size suffix.
#pragma once

#include <string>

#include "boot/legacy/LegacyBiosAccess.h"

namespace vexo {

inline constexpr UINTN kLegacyNameChars = 50;

// The location name from the last messaging node of Handle's path that gives one; empty when
// the handle has no path or no node names it.
std::u16string GetLegacyDeviceName(EFI_HANDLE Handle, UINT16 BbsIndex, const BbsInfo &Info);

// The name of BBS entry Index, at most 50 characters: its description string, else
// "<location> <type word>" with "Unknown" for a missing part; then the size suffix.
std::u16string BuildLegacyDeviceName(const BbsInfo &Info, UINT16 Index);

}  // namespace vexo
