// Option lists and option indexes as the node code binds them to list boxes and drop-downs.
#pragma once

#include <cstring>
#include <initializer_list>

#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/nodes/ValueRecord.h"

namespace vexo::test {

// A 202 record whose entries own pool copies of the texts.
inline toolkit::OptionListRecord *OptionTexts(std::initializer_list<const char16_t *> texts) {
  toolkit::OptionListRecord *list = toolkit::MakeOptionListRecord(texts.size());
  UINTN i = 0;
  for (const char16_t *text : texts) {
    const UINTN bytes = (StrLen16(text) + 1) * sizeof(CHAR16);
    list->Entries[i].Value = AllocateZeroPool(bytes);
    std::memcpy(list->Entries[i].Value, text, bytes);
    ++i;
  }
  return list;
}

// The 8-byte option index of kind 106.
inline VOID *OptionIndex(UINT64 index) {
  auto *value = static_cast<UINT64 *>(AllocateZeroPool(sizeof(UINT64)));
  *value = index;
  return value;
}

}  // namespace vexo::test
