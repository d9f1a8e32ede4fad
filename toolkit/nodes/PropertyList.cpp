/*
 * Builds, frees and searches a chain of pool records; lookup runs front to back, so of two records
 * with the same id the one appended first wins.
 */
#include "toolkit/nodes/PropertyRecord.h"

#include "engine/core/Memory.h"

#include <cstring>

namespace vexo::toolkit {

EFI_STATUS AppendProperty(PropertyRecord **List, UINT32 Id, UINT16 Size, const VOID *Value) {
  if (List == nullptr) return EFI_INVALID_PARAMETER;
  auto *record = static_cast<PropertyRecord *>(AllocateZeroPool(sizeof(PropertyRecord) + Size));
  if (record == nullptr) return EFI_OUT_OF_RESOURCES;
  record->Id = Id;
  record->Size = Size;
  if (Value != nullptr && Size != 0) std::memcpy(record->Value(), Value, Size);
  // Stepping by link address makes an empty list and a tail the same case.
  PropertyRecord **link = List;
  while (*link != nullptr) link = &(*link)->Next;
  *link = record;
  return EFI_SUCCESS;
}

VOID FreePropertyList(PropertyRecord *List) {
  while (List != nullptr && List->Id != 0 && List->Id != kFreedPoolPattern) {
    // Read before the free, which takes the link along.
    PropertyRecord *next = List->Next;
    FreeAndClear(&List);
    List = next;
  }
}

const PropertyRecord *FindProperty(const PropertyRecord *List, UINT32 Id) {
  for (; List != nullptr; List = List->Next) {
    if (List->Id == Id) return List;
  }
  return nullptr;
}

UINT32 PropertyValueU32(const PropertyRecord *Record) {
  UINT32 value = 0;
  // A 16-byte value yields only its first four bytes.
  if (Record != nullptr) std::memcpy(&value, Record->Value(), Record->Size < sizeof(value) ? Record->Size : sizeof(value));
  return value;
}

}  // namespace vexo::toolkit
