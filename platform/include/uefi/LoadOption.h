// EFI_LOAD_OPTION and EFI_KEY_OPTION (UEFI 2.x, sections 3.1.3 and 3.1.6).
//
// EFI_LOAD_OPTION is a variable-length record: UINT32 Attributes, UINT16 FilePathListLength,
// a NUL-terminated CHAR16 Description, FilePathListLength bytes of device paths, then optional
// data to the end of the variable. Only the fixed head is a struct; the rest is parsed with bounds.
#pragma once

#include "BaseTypes.h"

#pragma pack(push, 1)
struct EFI_LOAD_OPTION_HEAD {
  UINT32 Attributes;
  UINT16 FilePathListLength;
};
static_assert(sizeof(EFI_LOAD_OPTION_HEAD) == 6);
#pragma pack(pop)

inline constexpr UINT32 LOAD_OPTION_ACTIVE = 0x00000001;
inline constexpr UINT32 LOAD_OPTION_FORCE_RECONNECT = 0x00000002;
inline constexpr UINT32 LOAD_OPTION_HIDDEN = 0x00000008;
inline constexpr UINT32 LOAD_OPTION_CATEGORY = 0x00001F00;
inline constexpr UINT32 LOAD_OPTION_CATEGORY_BOOT = 0x00000000;
inline constexpr UINT32 LOAD_OPTION_CATEGORY_APP = 0x00000100;

// EFI_BOOT_KEY_DATA packed into 32 bits.
inline constexpr UINT32 EFI_KEY_OPTION_REVISION_MASK = 0x000000FF;
inline constexpr UINT32 EFI_KEY_OPTION_SHIFT_PRESSED = 0x00000100;
inline constexpr UINT32 EFI_KEY_OPTION_CONTROL_PRESSED = 0x00000200;
inline constexpr UINT32 EFI_KEY_OPTION_ALT_PRESSED = 0x00000400;
inline constexpr UINT32 EFI_KEY_OPTION_LOGO_PRESSED = 0x00000800;
inline constexpr UINT32 EFI_KEY_OPTION_MENU_PRESSED = 0x00001000;
inline constexpr UINT32 EFI_KEY_OPTION_SYSREQ_PRESSED = 0x00002000;
inline constexpr UINT32 EFI_KEY_OPTION_INPUT_KEY_COUNT_SHIFT = 30;
inline constexpr UINT32 EFI_KEY_OPTION_INPUT_KEY_COUNT_MASK = 0xC0000000;

#pragma pack(push, 1)
// Head of Key####; followed by InputKeyCount EFI_INPUT_KEY records.
struct EFI_KEY_OPTION_HEAD {
  UINT32 KeyData;
  UINT32 BootOptionCrc;
  UINT16 BootOption;
};
static_assert(sizeof(EFI_KEY_OPTION_HEAD) == 10);
#pragma pack(pop)

inline constexpr UINT64 EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x0000000000000001ULL;
inline constexpr UINT32 EFI_BOOT_OPTION_SUPPORT_KEY = 0x00000001;
inline constexpr UINT32 EFI_BOOT_OPTION_SUPPORT_APP = 0x00000002;
inline constexpr UINT32 EFI_BOOT_OPTION_SUPPORT_SYSPREP = 0x00000010;
inline constexpr UINT32 EFI_BOOT_OPTION_SUPPORT_COUNT = 0x00000300;
