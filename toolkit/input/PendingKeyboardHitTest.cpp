// TODO(keyboard): the on-screen keyboard bridge defines this; until it is built no keyboard is
// ever shown, so the pointer is never over one. Kept apart from the show and hide routines so a
// program can stand in a keyboard of its own for the pointer check alone.
#include "toolkit/input/InputNeeds.h"

namespace vexo::toolkit {

BOOLEAN IsPointerOverKeyboard(INT32 X, INT32 Y) { return FALSE; }

}  // namespace vexo::toolkit
