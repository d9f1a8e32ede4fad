// The firmware's Unicode collation, for case-insensitive compares and FAT names.
#pragma once

#include <uefi/UnicodeCollation.h>

namespace vexo {

// Unicode Collation 2, else Unicode Collation; the second lookup's status when both fail.
EFI_STATUS LocateUnicodeCollation(EFI_UNICODE_COLLATION_PROTOCOL **Collation);

}  // namespace vexo
