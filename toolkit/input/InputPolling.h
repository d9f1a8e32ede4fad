// What the loops ask of the keyboard and pointer dispatch: read and dispatch what is waiting.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct CGuiManager;
class CPointerDevice;

// One key per pass (those queued behind it are dropped), given to the key listeners: 0, or -1
// when no key was read.
INTN PollKeyboard(CGuiManager *Manager);
// One pointer reading: the wheel as Up or Down keys, the buttons through the pointer listeners,
// the cursor view moved. 0, or -1 when nothing new was read.
INTN PollPointer(CGuiManager *Manager);
// The manager's key record mapped through HOOK_MAP_KEY_ACTION, given to each key listener.
VOID BroadcastKey(CGuiManager *Manager);
// The pointer protocol's per-pass routine, given the pointer device.
VOID RunPointerPerPass(CPointerDevice *Device);

}  // namespace vexo::toolkit
