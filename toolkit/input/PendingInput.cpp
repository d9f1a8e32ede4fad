// TODO(input): the keyboard, pointer and focus dispatch replaces these: until then no key or
// pointer event is read, so nothing is dispatched.
#include "toolkit/input/InputPolling.h"

namespace vexo::toolkit {

INTN PollKeyboard(CGuiManager *Manager) { return -1; }
INTN PollPointer(CGuiManager *Manager) { return -1; }
VOID RunPointerPerPass(CPointerDevice *Device) {}

}  // namespace vexo::toolkit
