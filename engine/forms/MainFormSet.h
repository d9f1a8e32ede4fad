// The board's main form set and its "Setup" variable, which the engine, the boot flow and the
// boot-event hooks all address by GUID.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID MAIN_FORM_SET_GUID = {
    0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};
inline constexpr EFI_GUID SETUP_VARIABLE_GUID = {
    0xec87d643, 0xeba4, 0x4bb5, {0xa1, 0xe5, 0x3f, 0x3e, 0x36, 0xb2, 0x0d, 0xa9}};
inline constexpr UINTN kSetupVariableSize = 443;

}  // namespace vexo
