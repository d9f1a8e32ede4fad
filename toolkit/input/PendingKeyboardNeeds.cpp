// TODO(keyboard): the on-screen keyboard bridge defines these; until it is built no keyboard is
// ever shown.
#include "toolkit/input/InputNeeds.h"

namespace vexo::toolkit {

VOID ShowOnScreenKeyboard(UINT32 Mode) {}

VOID HideOnScreenKeyboard() {}

}  // namespace vexo::toolkit
