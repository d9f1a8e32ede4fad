/*
 * Keeps the fixed tables through which input, GUI events and timers reach their objects, all
 * inside the one manager that GetGuiManager makes. An object takes the first free slot of its
 * table and gets the index, or -1, and calls go out in slot order. The pointer dispatcher has to
 * register before other pointer listeners, because ResetPointerButtons keeps slot 0 and empties
 * the rest. Timers fire only from RunGuiTimers, on the time GuiNowMilliseconds gives.
 */
#include "toolkit/loop/GuiManager.h"

#include "engine/core/EngineGlobals.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiClock.h"

#include <new>

namespace vexo::toolkit {
namespace {

// The press point a reset moves to: farther from any release point than a click allows.
constexpr INT32 kFarPressPoint = 100;

// A null object is refused first, since storing it would report a slot that still counts as free.
// Duplicates are not looked for: an object added twice is called twice.
template <class T, UINTN N>
INT32 TakeFreeEntry(T *(&Table)[N], T *Object) {
  if (Object == nullptr) return -1;
  for (UINTN i = 0; i < N; ++i) {
    if (Table[i] == nullptr) {
      Table[i] = Object;
      return (INT32)i;
    }
  }
  return -1;
}

}  // namespace

CGuiManager *GetGuiManager() {
  if (gToolkit.GuiManager) return gToolkit.GuiManager.get();
  gToolkit.GuiManager.reset(new (std::nothrow) CGuiManager());
  CGuiManager *manager = gToolkit.GuiManager.get();
  // Without a console-input handle the manager is returned with both input protocols null. Later
  // calls return at the first line, so the lookup is not repeated.
  if (manager == nullptr || gST == nullptr || gST->ConsoleInHandle == nullptr) return manager;
  VOID *iface = nullptr;
  if (!EFI_ERROR(gBS->HandleProtocol(gST->ConsoleInHandle, const_cast<EFI_GUID *>(&KEY_CODE_PROTOCOL_GUID), &iface))) {
    manager->KeyCode = static_cast<KeyCodeProtocol *>(iface);
  }
  if (manager->KeyCode == nullptr) {
    iface = nullptr;
    if (!EFI_ERROR(gBS->HandleProtocol(gST->ConsoleInHandle,
                                       const_cast<EFI_GUID *>(&EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID), &iface))) {
      manager->TextInputEx = static_cast<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *>(iface);
    }
  }
  return manager;
}

INT32 SubscribeGuiEvent(CGuiManager *Manager, CGuiEventSubscriber *Object, UINT32 Event, UINT32 Parameter) {
  if (Manager == nullptr || Object == nullptr) return -1;
  for (UINTN i = 0; i < kGuiSubscriptionCount; ++i) {
    GuiSubscription &entry = Manager->Subscriptions[i];
    if (entry.Object != nullptr) continue;
    entry = {Object, Event, Parameter};
    return (INT32)i;
  }
  return -1;
}

VOID RaiseGuiEvent(CGuiManager *Manager, UINT32 Event) {
  if (Manager == nullptr) return;
  for (const GuiSubscription &entry : Manager->Subscriptions) {
    if (entry.Object != nullptr && entry.Event == Event) entry.Object->OnGuiEvent(entry.Event, entry.Parameter);
  }
}

INT32 AddGuiTimer(CGuiManager *Manager, CGuiTimerObject *Object, INT32 PeriodMs) {
  if (Manager == nullptr || Object == nullptr) return -1;
  for (UINTN i = 0; i < kGuiTimerCount; ++i) {
    GuiTimerEntry &entry = Manager->Timers[i];
    if (entry.Object != nullptr) continue;
    entry = {Object, PeriodMs, GuiNowMilliseconds()};
    return (INT32)i;
  }
  return -1;
}

INT32 AddKeyListener(CGuiManager *Manager, CKeyListener *Listener) {
  return Manager != nullptr ? TakeFreeEntry(Manager->KeyListeners, Listener) : -1;
}

INT32 AddPointerListener(CGuiManager *Manager, CPointerListener *Listener) {
  return Manager != nullptr ? TakeFreeEntry(Manager->PointerListeners, Listener) : -1;
}

// This and the four routines after it use the manager unchecked, so the caller must pass a valid
// one.
VOID SetFocusChainInListeners(CGuiManager *Manager, CView *View, BOOLEAN Enabled) {
  for (CKeyListener *l : Manager->KeyListeners)
    if (l != nullptr) l->SetFocusEntry(View, Enabled);
}

VOID FocusFirstInListeners(CGuiManager *Manager) {
  for (CKeyListener *l : Manager->KeyListeners)
    if (l != nullptr) l->FocusFirst();
}

VOID ClearFocusChainInListeners(CGuiManager *Manager) {
  for (CKeyListener *l : Manager->KeyListeners)
    if (l != nullptr) l->ClearFocusChain();
}

VOID FocusViewInListeners(CGuiManager *Manager, CView *View) {
  for (CKeyListener *l : Manager->KeyListeners)
    if (l != nullptr) l->FocusView(View);
}

VOID ResetHoverInListeners(CGuiManager *Manager) {
  for (CPointerListener *l : Manager->PointerListeners)
    if (l != nullptr) l->ResetHover();
}

VOID ResetPointerButtons(CGuiManager *Manager) {
  if (Manager == nullptr) return;
  const INT32 savedX = Manager->PressX, savedY = Manager->PressY;
  // The releases below are reported at (0, 0), so a press point of (100, 100) keeps them from
  // counting as a click.
  Manager->PressX = Manager->PressY = kFarPressPoint;
  if (CPointerListener *dispatcher = Manager->PointerListeners[0]) dispatcher->OnPrimaryUp(0, 0, 0);
  for (UINTN i = 1; i < kPointerListenerCount; ++i) {
    CPointerListener *listener = Manager->PointerListeners[i];
    if (listener == nullptr) continue;
    // Set again for each listener, in case the handler before it changed the press point.
    Manager->PressX = Manager->PressY = kFarPressPoint;
    listener->OnPrimaryUp(0, 0, 0);
    Manager->PointerListeners[i] = nullptr;
  }
  Manager->PressX = savedX;
  Manager->PressY = savedY;
}

VOID RunGuiTimers(CGuiManager *Manager) {
  if (Manager == nullptr) return;
  const UINT64 now = GuiNowMilliseconds();
  for (GuiTimerEntry &entry : Manager->Timers) {
    // A timer with a period of zero or less holds its slot but does not fire; the test also keeps
    // the division below from dividing by zero.
    if (entry.Object == nullptr || entry.PeriodMs <= 0) continue;
    // The low 32 bits are enough and survive a wrap: from 0xFFFFFFFB to 0x100000005 gives 10.
    const INT32 elapsed = (INT32)((UINT32)now - (UINT32)entry.LastMs);
    if (elapsed < entry.PeriodMs) continue;
    const INT32 periods = elapsed / entry.PeriodMs;
    // The object is tested before each call because a timer routine may free its own entry.
    for (INT32 i = 0; i < periods && entry.Object != nullptr; ++i) entry.Object->OnGuiTimer();
    // With a period of 50 and 130 ms elapsed, two calls are made and LastMs moves by 100, leaving
    // 30 ms towards the next.
    entry.LastMs += (UINT64)periods * (UINT64)entry.PeriodMs;
  }
}

}  // namespace vexo::toolkit
