/*
 * Turns one pointer reading into listener calls. PollPointer has the device fill the manager's
 * pointer state; a wheel step becomes a key broadcast and ends the pass, while any other reading
 * goes through the button machine and then moves the cursor view. The held flags in the manager
 * carry the button state from one pass to the next.
 */
#include <uefi/SimpleText.h>

#include "toolkit/input/InputNeeds.h"
#include "toolkit/input/InputPolling.h"
#include "toolkit/input/PointerDevice.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {
namespace {

using PointerEvent = void (CPointerListener::*)(INT32, INT32, UINT32);

VOID SendToPointerListeners(CGuiManager *Manager, PointerEvent Event) {
  for (UINTN i = 0; i < kPointerListenerCount; ++i) {
    if (CPointerListener *listener = Manager->PointerListeners[i]) {
      (listener->*Event)(Manager->PointerX, Manager->PointerY, 0);
    }
  }
}

// A wheel step is an Up or Down key without modifiers or toggles.
VOID SendWheelKey(CGuiManager *Manager, UINT16 ScanCode) {
  Manager->Key = KeyRecord{};
  Manager->Key.ScanCode = ScanCode;
  BroadcastKey(Manager);
}

// The button state machine over the held flags P, S and T.
VOID RunButtonMachine(CGuiManager *Manager, const PointerState &State) {
  // Primary wins over secondary, and secondary over third. A primary press, a move and a release
  // give OnPrimaryDown, OnPointerMoved, then OnPrimaryUp followed by another OnPointerMoved.
  const BOOLEAN wasPrimary = Manager->PrimaryHeld, wasSecondary = Manager->SecondaryHeld;
  if (State.PrimaryHeld) {
    SendToPointerListeners(Manager, wasPrimary ? &CPointerListener::OnPointerMoved : &CPointerListener::OnPrimaryDown);
    if (wasSecondary) SendToPointerListeners(Manager, &CPointerListener::OnSecondaryUp);
  } else if (State.SecondaryHeld) {
    SendToPointerListeners(Manager,
                           wasSecondary ? &CPointerListener::OnPointerMoved : &CPointerListener::OnSecondaryDown);
    if (wasPrimary) SendToPointerListeners(Manager, &CPointerListener::OnPrimaryUp);
  } else if (State.ThirdState) {
    SendToPointerListeners(Manager, &CPointerListener::OnThirdButton);
    if (wasSecondary) SendToPointerListeners(Manager, &CPointerListener::OnSecondaryUp);
    if (wasPrimary) SendToPointerListeners(Manager, &CPointerListener::OnPrimaryUp);
  } else {
    if (wasPrimary) SendToPointerListeners(Manager, &CPointerListener::OnPrimaryUp);
    if (wasSecondary) SendToPointerListeners(Manager, &CPointerListener::OnSecondaryUp);
  }
  // At most one flag ends up set: with primary and secondary both down, only primary counts as
  // held.
  Manager->PrimaryHeld = State.PrimaryHeld;
  Manager->SecondaryHeld = !State.PrimaryHeld && State.SecondaryHeld;
  Manager->ThirdHeld = !State.PrimaryHeld && !State.SecondaryHeld && State.ThirdState;
  // This move must come after the release, because the dispatcher clears the press point on a move
  // and would otherwise never see a click.
  if (!Manager->PrimaryHeld && !Manager->SecondaryHeld && !Manager->ThirdHeld) {
    SendToPointerListeners(Manager, &CPointerListener::OnPointerMoved);
  }
}

}  // namespace

INTN PollPointer(CGuiManager *Manager) {
  if (Manager == nullptr || Manager->PointerDevice == nullptr) return -1;
  if (EFI_ERROR(Manager->PointerDevice->PointerStateToEvent(&Manager->Pointer))) return -1;
  const PointerState &state = Manager->Pointer;
  // Returning here leaves the held flags and the stored position alone, so a wheel step does not
  // release a held button.
  if (state.WheelUp) {
    SendWheelKey(Manager, SCAN_UP);
    return 0;
  }
  if (state.WheelDown) {
    SendWheelKey(Manager, SCAN_DOWN);
    return 0;
  }
  // Stored before the button machine runs, since the listeners are given these coordinates.
  Manager->PointerX = state.X;
  Manager->PointerY = state.Y;
  RunButtonMachine(Manager, state);
  if (CView *cursor = GetCursorView()) {
    cursor->SetX(state.X);
    cursor->SetY(state.Y);
  }
  return 0;
}

}  // namespace vexo::toolkit
