// A node's look: a chain of (id, size, value) records, each one zero-filled pool block with its
// value bytes right behind the record, in the order they were appended.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::toolkit {

struct PropertyRecord {
  UINT32 Id;
  UINT16 Size;  // value bytes behind the record
  PropertyRecord *Next;

  UINT8 *Value() { return reinterpret_cast<UINT8 *>(this + 1); }
  const UINT8 *Value() const { return reinterpret_cast<const UINT8 *>(this + 1); }
};
static_assert(offsetof(PropertyRecord, Id) == 0);
static_assert(offsetof(PropertyRecord, Size) == 4);
static_assert(offsetof(PropertyRecord, Next) == 8);
static_assert(sizeof(PropertyRecord) == 16);

// The id of pool memory that was freed (its fill pattern): a list walk stops there.
inline constexpr UINT32 kFreedPoolPattern = 0xAFAFAFAF;

// Appends a record of Size bytes copied from Value. EFI_OUT_OF_RESOURCES leaves the list as it
// was.
EFI_STATUS AppendProperty(PropertyRecord **List, UINT32 Id, UINT16 Size, const VOID *Value);
// Frees the records from the first on; stops at a null link, an id of 0 or the freed-pool
// pattern. The list pointer is left to the caller.
VOID FreePropertyList(PropertyRecord *List);
// The first record with the id, or null.
const PropertyRecord *FindProperty(const PropertyRecord *List, UINT32 Id);
// The record's value as a 32-bit number (a shorter value is zero-extended).
UINT32 PropertyValueU32(const PropertyRecord *Record);

}  // namespace vexo::toolkit
