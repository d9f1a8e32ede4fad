// What the loops ask of the keyboard and pointer dispatch: read and dispatch what is waiting.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct CGuiManager;
class CPointerDevice;

// The key or pointer event dispatched, or -1 when there was none.
INTN PollKeyboard(CGuiManager *Manager);
INTN PollPointer(CGuiManager *Manager);
// The pointer protocol's per-pass routine, given the pointer device.
VOID RunPointerPerPass(CPointerDevice *Device);

}  // namespace vexo::toolkit
