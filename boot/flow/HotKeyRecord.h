// One Key#### hot key as the boot screen's key poll compares it: the key, the required shift
// state and the boot option it starts.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo {

#pragma pack(push, 1)
struct HotKeyRecord {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
  UINT32 ShiftState;  // EFI_SHIFT_STATE_VALID and the required modifier bits
  UINT32 Reserved0;
  UINT16 BootOption;
  UINT16 Reserved1;
  UINT32 BootOptionCrc;
};
#pragma pack(pop)
static_assert(sizeof(HotKeyRecord) == 20);
static_assert(offsetof(HotKeyRecord, ShiftState) == 4);
static_assert(offsetof(HotKeyRecord, BootOption) == 12);

}  // namespace vexo
