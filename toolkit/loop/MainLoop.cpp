/*
 * Drives the GUI by repeating a pass and then sleeping until a key event or a timer ends the wait.
 * The main and the modal loop share RunLoop and differ in the pass function and the quit flag
 * handed to it. Both passes begin with RunCommonSteps, so a dialog still gets redraw requests,
 * input and timers, while showing requested pages and replaying package notifications belong to
 * the main pass. Requests and quit flags live in the manager, so code called during a pass steers
 * the loop by setting them.
 */
#include "toolkit/loop/MainLoop.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/merge/PackageNotifications.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputPolling.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/nodes/PageRequests.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/OffscreenSurface.h"

namespace vexo::toolkit {
namespace {

// Size of the surface a pass without rendering makes and frees.
constexpr int kIdleSurfaceSize = 200;
constexpr UINT64 kTimerUnitsPerMs = 10000;  // 100 ns units

// Steps 1 to 6: the three requests (each cleared before it is served), input and timers.
VOID RunCommonSteps(CGuiManager *Manager) {
  if (Manager->RenderRequest) {
    // Clearing first keeps a render request made by the handler itself for the next pass; clearing
    // afterwards would lose it. A composite or animation request made here is still served in this
    // pass, because those flags are tested later.
    Manager->RenderRequest = FALSE;
    RaiseGuiEvent(Manager, kGuiEventRender);
  } else {
    std::unique_ptr<COffscreenSurface> idle = COffscreenSurface::Make(kIdleSurfaceSize, kIdleSurfaceSize);
  }
  if (Manager->CompositeRequest) {
    Manager->CompositeRequest = FALSE;
    RaiseGuiEvent(Manager, kGuiEventComposite);
  }
  if (Manager->AnimationRequest) {
    Manager->AnimationRequest = FALSE;
    RaiseGuiEvent(Manager, kGuiEventAnimation);
  }
  PollKeyboard(Manager);
  PollPointer(Manager);
  RunGuiTimers(Manager);
}

EFI_EVENT KeyEventOf(const CGuiManager *Manager) {
  if (Manager->KeyCode != nullptr) return Manager->KeyCode->WaitForKey;
  if (Manager->TextInputEx != nullptr) return Manager->TextInputEx->WaitForKeyEx;
  return gST != nullptr && gST->ConIn != nullptr ? gST->ConIn->WaitForKey : nullptr;
}

// Milliseconds until the first GUI timer is due, at most one frame.
UINT64 MillisecondsToWait(const CGuiManager *Manager) {
  const UINT64 now = GuiNowMilliseconds();
  UINT64 wait = kFrameMs;
  for (const GuiTimerEntry &entry : Manager->Timers) {
    if (entry.Object == nullptr || entry.PeriodMs <= 0) continue;
    // The 32-bit subtraction survives a wrap of the clock: with LastMs 0xFFFFFFF0 and now 0x10 it
    // gives 32, so a 100 ms timer has 68 ms left and the frame limit of 16 decides.
    const INT32 elapsed = (INT32)((UINT32)now - (UINT32)entry.LastMs);
    const INT64 remaining = (INT64)entry.PeriodMs - elapsed;
    if (remaining <= 0) return 0;
    if ((UINT64)remaining < wait) wait = (UINT64)remaining;
  }
  return wait;
}

}  // namespace

VOID WaitBetweenPasses(CGuiManager *Manager) {
  if (Manager == nullptr || gBS == nullptr) return;
  const UINT64 ms = MillisecondsToWait(Manager);
  if (ms == 0) return;
  EFI_EVENT key = KeyEventOf(Manager);
  EFI_EVENT frame = nullptr;
  // Without a key event no timer is created and the wait is a plain stall. The timer takes 100 ns
  // units and Stall microseconds, so 16 ms becomes 160000 for one and 16000 for the other.
  if (key == nullptr ||
      EFI_ERROR(CreateTimerEvent(&frame, nullptr, nullptr, TimerRelative, ms * kTimerUnitsPerMs, TPL_APPLICATION))) {
    gBS->Stall((UINTN)(ms * 1000));
    return;
  }
  EFI_EVENT events[2] = {key, frame};
  UINTN index = 0;
  // Which event fired does not matter, since the next pass polls everything anyway. If the wait
  // itself fails, the stall keeps the loop from spinning.
  if (EFI_ERROR(gBS->WaitForEvent(2, events, &index))) gBS->Stall((UINTN)(ms * 1000));
  CloseEventAndClear(&frame);
}

VOID RunMainLoopPass(CGuiManager *Manager) {
  if (Manager == nullptr) return;
  RunCommonSteps(Manager);
  ShowRequestedPage();
  ReplayPackageNotifications();
  // Flushing after the steps above lets areas they invalidate be repainted in this pass.
  FlushInvalidationList();
  if (Manager->PointerDevice != nullptr) RunPointerPerPass(Manager->PointerDevice);
}

// Passes until the flag is set at the end of one, waiting between them (not after a pass in
// which the one-pass flag is set).
static VOID RunLoop(CGuiManager *Manager, VOID (*Pass)(CGuiManager *), BOOLEAN CGuiManager::*Quit) {
  if (Manager == nullptr) return;
  // A quit flag left from an earlier run would end the loop after its first pass, so it is cleared
  // here; setting it before the call therefore has no effect.
  Manager->*Quit = FALSE;
  for (;;) {
    Pass(Manager);
    if (Manager->*Quit) return;
    if (gToolkit.OnePassFlag != 1) WaitBetweenPasses(Manager);
  }
}

VOID RunGuiMainLoop(CGuiManager *Manager) { RunLoop(Manager, RunMainLoopPass, &CGuiManager::QuitFlag); }

VOID RunModalLoopPass(CGuiManager *Manager) {
  if (Manager == nullptr) return;
  RunCommonSteps(Manager);
  FlushInvalidationList();
  // This turns the one-pass flag into an ordinary quit, so RunModalLoop returns after the current
  // pass.
  if (gToolkit.OnePassFlag == 1) Manager->ModalQuitFlag = TRUE;
}

VOID RunModalLoop(CGuiManager *Manager) { RunLoop(Manager, RunModalLoopPass, &CGuiManager::ModalQuitFlag); }

}  // namespace vexo::toolkit
