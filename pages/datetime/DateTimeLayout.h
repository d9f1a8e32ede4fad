// The date and time dialog's page: the title and hint, a row of the date fields, a row of the
// time fields and the Save and Cancel buttons over a veil. Geometry is on the 1024 x 768 grid.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kDateTimeRootKey = 0xA000;
inline constexpr UINT32 kDateTimeSaveKey = 0xA019, kDateTimeCancelKey = 0xA01A;
// The six fields by own key: year, month, day, hour, minute, second.
inline constexpr UINT32 kDateTimeFieldKeys[6] = {0xA007, 0xA00A, 0xA00D, 0xA011, 0xA014, 0xA017};

const StaticPageTable &DateTimePageTable();

}  // namespace vexo::pages
