// String ids of the engine's own package that the password and drive prompts show.
#pragma once

#include <uefi/Hii.h>

namespace vexo {

inline constexpr EFI_STRING_ID kEnterPasswordString = 19;          // "Enter Password"
inline constexpr EFI_STRING_ID kInvalidPasswordString = 20;        // "Invalid Password"
inline constexpr EFI_STRING_ID kHddSetNotSupportedString = 155;    // "Setting password is not supported ..."
inline constexpr EFI_STRING_ID kHddLockedString = 157;             // "Invalid Password. HDD is Locked"
inline constexpr EFI_STRING_ID kHddLabelPrefixString = 158;        // "HDD"
inline constexpr EFI_STRING_ID kEnterUserPasswordString = 159;     // "Enter User password:"
inline constexpr EFI_STRING_ID kEnterMasterPasswordString = 160;   // "Enter Master password:"
inline constexpr EFI_STRING_ID kPowerCycleString = 161;            // "Power-off the system and then ..."
inline constexpr EFI_STRING_ID kEscForMasterString = 162;          // "Press ESC To Enter Master Password"

}  // namespace vexo
