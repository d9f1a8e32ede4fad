// The value record of a one-of question as the list box and the drop-down show it (display
// format 202): the entries, and an optional value shown in place of the chosen entry's. The
// record owns its entry array, the entries' values and the display value.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::widgets {

inline constexpr UINT32 kFormatOptionList = 202;
inline constexpr UINT32 kFormatOptionEntry = 203;

struct OptionEntry {
  UINT32 Format;     // 203
  UINT8 Flag;        // 0
  UINT32 ValueKind;  // 105 for option texts
  VOID *Value;       // for option texts a UTF-16 string; null when the option has no text
};
static_assert(sizeof(OptionEntry) == 24);
static_assert(offsetof(OptionEntry, Flag) == 4);
static_assert(offsetof(OptionEntry, ValueKind) == 8);
static_assert(offsetof(OptionEntry, Value) == 16);

struct OptionList {
  UINT32 Format;          // 202
  UINT8 Count;            // entries
  OptionEntry *Entries;   // Count entries
  VOID *DisplayValue;     // shown instead of the chosen entry's value when set
};
static_assert(offsetof(OptionList, Count) == 4);
static_assert(offsetof(OptionList, Entries) == 8);
static_assert(offsetof(OptionList, DisplayValue) == 16);
static_assert(sizeof(OptionList) == 24);

}  // namespace vexo::widgets
