// The memory overclocking profiles the modules carry, and which one is in use.
#pragma once

#include "Tables.h"

#include <cstddef>

inline constexpr EFI_GUID MEMORY_PROFILE_PROTOCOL_GUID = {
    0x20e28787, 0xdf32, 0x4bda, {0xb7, 0xe7, 0xcb, 0xbd, 0xa3, 0x37, 0x1e, 0xf8}};

// Profile states: bit 0 profile 1 available, bit 1 profile 2.
typedef UINT8(EFIAPI *MEMORY_PROFILE_GET_STATE)();
typedef EFI_STATUS(EFIAPI *MEMORY_PROFILE_SELECT)(UINT8 Option);
typedef EFI_STATUS(EFIAPI *MEMORY_PROFILE_GET_SELECTION)(UINT8 *Selection);  // 0xFF: none

inline constexpr UINTN MEMORY_PROFILE_NAME_CHARS = 32;

struct MEMORY_PROFILE_PROTOCOL {
  MEMORY_PROFILE_GET_STATE GetState;
  MEMORY_PROFILE_SELECT Select;
  MEMORY_PROFILE_GET_SELECTION GetSelection;
  CHAR16 ProfileName[MEMORY_PROFILE_NAME_CHARS];  // the active profile's name, NUL-terminated
};
static_assert(offsetof(MEMORY_PROFILE_PROTOCOL, ProfileName) == 24);
