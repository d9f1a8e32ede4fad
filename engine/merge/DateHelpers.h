// Calendar helper of the date widgets.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Day of the week of the date's year, month and day: 0 Sunday ... 6 Saturday. No range check:
// the caller passes a valid date.
UINT8 DayOfWeek(const EFI_TIME &Date);

}  // namespace vexo
