// Load options parsed into the boot list's records (the reading itself is lib/LoadOption's).
#pragma once

#include "boot/options/BootOptionRecord.h"
#include "lib/LoadOption.h"

namespace vexo {

// Fills Record's attributes, description, device path and optional data from Data, as
// ReadLoadOption reads them; the record's other fields are left as they are.
EFI_STATUS ParseLoadOption(const VOID *Data, UINTN Size, BootOptionRecord *Record);

}  // namespace vexo
