// The graphical stack is host-only until its libraries are built for firmware: the firmware build
// has no toolkit state to reset, and setup entry takes the text fallback.
#include "toolkit/ToolkitState.h"

namespace vexo::toolkit {

VOID ResetToolkitState() {}

}  // namespace vexo::toolkit
