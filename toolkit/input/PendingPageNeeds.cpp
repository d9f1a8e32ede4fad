// TODO(pages): the graphical pages define the hot-key table and its handlers; until they are
// built the table is empty and no hot key runs.
#include "toolkit/input/GuiHotKeys.h"

namespace vexo::toolkit {

std::span<const GuiHotKeyRow> GuiHotKeyTable() { return {}; }

}  // namespace vexo::toolkit
