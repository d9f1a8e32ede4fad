// What the item base asks of the value records: freeing a value record an item owns, by its
// display format (the records are in ValueRecord.h).
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Frees a value record by its display format: every record is one pool block, and a 202 list
// also owns its entry array and the entries' texts. A null record is ignored.
VOID FreeOwnedValue(UINT32 Format, VOID *Record);

}  // namespace vexo::toolkit
