// What the item base asks of the value records (defined with the widgets' value routines):
// freeing a value record an item owns, by its display format.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

// Frees the record as its display format says (201, 202, 205 own blocks; other formats own
// nothing); a null record is ignored.
VOID FreeOwnedValue(UINT32 DisplayFormat, VOID *Record);

}  // namespace vexo::toolkit
