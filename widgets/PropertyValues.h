// Reading a property record's value the way the widgets take it: a number zero-extended from
// the bytes given, or a 16-byte key copied and zero-filled.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/PropertyRecord.h"

#include <cstring>

namespace vexo::widgets {

inline UINT32 PropertyU32(const toolkit::PropertyRecord *record) {
  UINT32 value = 0;
  std::memcpy(&value, record->Value(), record->Size < sizeof(value) ? record->Size : sizeof(value));
  return value;
}

inline EFI_GUID PropertyKey(const toolkit::PropertyRecord *record) {
  EFI_GUID key = {};
  std::memcpy(&key, record->Value(), record->Size < sizeof(key) ? record->Size : sizeof(key));
  return key;
}

}  // namespace vexo::widgets
