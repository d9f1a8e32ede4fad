/*
 * Drives animations from the clock. StartAnimation puts a record into a slot and, unless ticks are
 * already coming, raises the GUI manager's request. The animation event then leads through
 * OnGuiEvent to TickAnimations, which hands each registered record to TickRecord, and the request
 * is raised again while one still runs. Slots are plain pointers that own nothing. Listeners run
 * in the middle of a tick and may change the registry, so the slot is checked again after their
 * calls.
 */
#include "toolkit/anim/AnimationRegistry.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"

#include <new>

namespace vexo::toolkit {
namespace {

constexpr UINT32 kAnimationParameter = 0;

// The index alone is no proof: a copy of a registered record carries the same index, but the slot
// points at the original.
BOOLEAN HoldsRecord(const CAnimationRegistry *Registry, const AnimationRecord *Record) {
  const INT32 index = Record->RegistryIndex;
  return index >= 0 && (UINTN)index < kAnimationSlotCount && Registry->Slots[index] == Record;
}

VOID KeepTicking(CAnimationRegistry *Registry) {
  if (CGuiManager *gui = GetGuiManager()) gui->AnimationRequest = TRUE;
  Registry->Running = TRUE;
}

// Progress at elapsed time e: 0 (1 in reverse) until the delay has passed, then the share of
// the duration. The caller knows e is below delay + duration.
double ProgressAt(const AnimationRecord *r, INT64 e) {
  // With delay 100 and duration 400, elapsed 200 gives 0.25, or 0.75 in reverse. The zero check
  // avoids a division by zero.
  double p = 0.0;
  if (e >= r->DelayMs && r->DurationMs != 0) p = (double)(e - r->DelayMs) / (double)r->DurationMs;
  return r->Reverse ? 1.0 - p : p;
}

// One record's tick at t. FALSE when a listener gave the record's slot up (the record may be
// gone): nothing more of it is touched.
BOOLEAN TickRecord(CAnimationRegistry *Registry, AnimationRecord *r, UINT64 t) {
  r->NowMs = t;
  if (!r->Running) {
    // Only the first tick that finds the record stopped notes the time; later ones must not move
    // it.
    if (r->PauseMs == 0) r->PauseMs = t;
    return TRUE;
  }
  if (r->PauseMs != 0) {  // resumes where it stopped
    // Moving the start hides the standstill: started at 1000, found stopped at 1300 and running
    // again at 1800, it starts at 1500 and has 300 elapsed.
    r->StartMs += t - r->PauseMs;
    r->PauseMs = 0;
  }
  const UINT32 e = (UINT32)(t - r->StartMs);
  for (UINTN i = 0; i < kAnimationCueCount; ++i) {
    if (r->Cues[i] == kNoCue || e < r->Cues[i]) continue;
    // Cleared before the listener hears of it, so a cue fires once and stays silent in later
    // rounds unless it is set again. Several overdue cues fire in one tick, in index order.
    r->Cues[i] = kNoCue;
    if (r->Listener != nullptr) r->Listener->OnCue(r, i);
    if (!HoldsRecord(Registry, r)) return FALSE;
  }
  // The sum is made in 64 bits because the delay is signed and may be negative.
  if ((INT64)e < (INT64)r->DelayMs + (INT64)r->DurationMs) {
    r->Progress = ProgressAt(r, (INT64)e);
    if (r->Listener != nullptr) r->Listener->OnProgress(r, r->Progress);
    return HoldsRecord(Registry, r);
  }
  // A late pass can jump past the end, so the exact end value is always set here before listeners
  // hear of it.
  r->Progress = r->Reverse ? 0.0 : 1.0;
  const UINT64 endedRunStart = r->StartMs;
  if (r->Listener != nullptr) {
    r->Listener->OnProgress(r, r->Progress);
    if (!HoldsRecord(Registry, r)) return FALSE;
    r->Listener->OnFinished(r);
    if (!HoldsRecord(Registry, r)) return FALSE;
    // A listener that started the record again keeps that new run.
    if (r->StartMs != endedRunStart) return TRUE;
  }
  // Checked before Repeat, so a ping-pong record goes on without that flag. The delay applies
  // again on each leg.
  if (r->PingPong) {
    r->Reverse = !r->Reverse;
    r->StartMs = r->NowMs;
    if (r->Listener != nullptr) r->Listener->OnRestarted(r);
    return HoldsRecord(Registry, r);
  }
  if (r->Repeat) {
    r->StartMs = r->NowMs;
  } else {
    r->Running = FALSE;
  }
  return TRUE;
}

}  // namespace

void CAnimationRegistry::OnGuiEvent(UINT32 event, UINT32 parameter) {
  if (event == kGuiEventAnimation) TickAnimations(this);
}

CAnimationRegistry *GetAnimationRegistry() {
  if (gToolkit.AnimationRegistry) return gToolkit.AnimationRegistry.get();
  gToolkit.AnimationRegistry.reset(new (std::nothrow) CAnimationRegistry());
  CAnimationRegistry *registry = gToolkit.AnimationRegistry.get();
  if (registry != nullptr) {
    registry->Subscription = SubscribeGuiEvent(GetGuiManager(), registry, kGuiEventAnimation, kAnimationParameter);
  }
  return registry;
}

VOID StartAnimation(AnimationRecord *Record) {
  CAnimationRegistry *registry = GetAnimationRegistry();
  if (Record == nullptr) return;
  Record->StartMs = GuiNowMilliseconds();
  Record->PauseMs = 0;
  Record->Running = TRUE;
  if (Record->Listener != nullptr) Record->Listener->OnStarted(Record);
  if (registry == nullptr) {
    Record->RegistryIndex = -1;
    return;
  }
  if (!HoldsRecord(registry, Record)) {
    Record->RegistryIndex = -1;
    for (UINTN i = 0; i < kAnimationSlotCount; ++i) {
      if (registry->Slots[i] != nullptr) continue;
      registry->Slots[i] = Record;
      Record->RegistryIndex = (INT32)i;
      break;
    }
  }
  if (!registry->Running) KeepTicking(registry);
}

VOID StopAnimation(AnimationRecord *Record) {
  if (Record == nullptr) return;
  Record->Running = FALSE;
  if (Record->Listener != nullptr) Record->Listener->OnStopped(Record);
}

VOID ResumeAnimation(AnimationRecord *Record) {
  CAnimationRegistry *registry = GetAnimationRegistry();
  if (Record == nullptr || Record->Running) return;
  Record->Running = TRUE;
  // A record found stopped has no ticks coming any more: ask for them again.
  if (registry != nullptr && HoldsRecord(registry, Record) && !registry->Running) KeepTicking(registry);
}

VOID UnregisterAnimation(AnimationRecord *Record) {
  // Read directly, since GetAnimationRegistry would make a new registry just to remove a record
  // from it.
  CAnimationRegistry *registry = gToolkit.AnimationRegistry.get();
  if (Record == nullptr) return;
  if (registry != nullptr && HoldsRecord(registry, Record)) registry->Slots[Record->RegistryIndex] = nullptr;
  Record->RegistryIndex = -1;
}

VOID TickAnimations(CAnimationRegistry *Registry) {
  if (Registry == nullptr) return;
  // One reading serves the whole pass, so records with the same start stay in step.
  const UINT64 t = GuiNowMilliseconds();
  BOOLEAN anyRunning = FALSE;
  for (AnimationRecord *&slot : Registry->Slots) {
    AnimationRecord *r = slot;
    if (r == nullptr) continue;
    // The order matters: after FALSE the record may be gone, and Running must not be read.
    if (TickRecord(Registry, r, t) && r->Running) anyRunning = TRUE;
  }
  if (anyRunning) {
    KeepTicking(Registry);
  } else {
    Registry->Running = FALSE;
  }
}

}  // namespace vexo::toolkit
