// The GUI's loops: passes that poll in a fixed order and raise render, composite and
// animation only when asked. Between passes the loop waits for a key or a 16 ms frame timer
// (sooner when a GUI timer is due), so time runs on and the processor rests.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/loop/GuiManager.h"

namespace vexo::toolkit {

// Longest wait between two passes.
inline constexpr UINT64 kFrameMs = 16;

// One pass of the main loop: the requests, keyboard, pointer, timers, a requested page, the
// queued HII package notifications, the invalidation list and the pointer's per-pass routine.
VOID RunMainLoopPass(CGuiManager *Manager);
// Passes until the quit flag is set at the end of one.
VOID RunGuiMainLoop(CGuiManager *Manager);
// One pass of a dialog's loop: requests, keyboard, pointer, timers and the invalidation list;
// with the one-pass flag set it also sets the modal quit flag.
VOID RunModalLoopPass(CGuiManager *Manager);
// Passes until the modal quit flag is set at the end of one.
VOID RunModalLoop(CGuiManager *Manager);
// The wait both loops make between passes.
VOID WaitBetweenPasses(CGuiManager *Manager);

}  // namespace vexo::toolkit
