// The animation registry: 400 slots of running or stopped records, ticked on the GUI
// manager's animation event for as long as any record runs.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/anim/AnimationRecord.h"
#include "toolkit/loop/GuiListeners.h"

namespace vexo::toolkit {

inline constexpr UINTN kAnimationSlotCount = 400;

class CAnimationRegistry : public CGuiEventSubscriber {
 public:
  void OnGuiEvent(UINT32 event, UINT32 parameter) override;

  BOOLEAN Running = FALSE;  // an animation request is active
  INT32 Subscription = -1;
  AnimationRecord *Slots[kAnimationSlotCount] = {};
};

// Made on first use with every slot free and subscribed to the animation event; null when
// memory runs out.
CAnimationRegistry *GetAnimationRegistry();

// Starts or restarts the record from now: it tells its listener, keeps its slot or takes the
// first free one (index -1 with all 400 taken: it never ticks) and keeps the ticks coming.
VOID StartAnimation(AnimationRecord *Record);
// Clears running; the listener hears it stopped. The record keeps its slot.
VOID StopAnimation(AnimationRecord *Record);
// Lets a stopped record run on from where it stopped: the time it stood still is not counted.
VOID ResumeAnimation(AnimationRecord *Record);
// Gives the record's slot back (its owner does this before the record goes).
VOID UnregisterAnimation(AnimationRecord *Record);
// One tick of every registered record, in slot order.
VOID TickAnimations(CAnimationRegistry *Registry);

}  // namespace vexo::toolkit
