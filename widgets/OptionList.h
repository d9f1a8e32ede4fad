// The value record of a one-of question as the list box and the drop-down show it (display
// format 202): the toolkit's option list record, which owns its entry array, the entries' values
// and the display value.
#pragma once

#include "toolkit/nodes/ValueRecord.h"

namespace vexo::widgets {

inline constexpr UINT32 kFormatOptionList = toolkit::Code(toolkit::DisplayFormat::OptionList);
inline constexpr UINT32 kFormatOptionEntry = toolkit::Code(toolkit::DisplayFormat::OptionEntry);

using OptionEntry = toolkit::OptionEntryRecord;
using OptionList = toolkit::OptionListRecord;

}  // namespace vexo::widgets
