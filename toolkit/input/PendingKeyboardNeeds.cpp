// TODO(keyboard): the on-screen keyboard bridge defines this; until it is built no keyboard is
// ever shown, so the pointer is never over one.
#include "toolkit/input/InputNeeds.h"

namespace vexo::toolkit {

BOOLEAN IsPointerOverKeyboard(INT32 X, INT32 Y) { return FALSE; }

VOID ShowOnScreenKeyboard(UINT32 Mode) {}

VOID HideOnScreenKeyboard() {}

}  // namespace vexo::toolkit
