/*
 * Spreads one GUI timer over many slower timers: the manager registers itself as that timer's
 * object, and each call counts down the active entries and fires those that run out. Views and
 * callback objects have separate tables, and the top bit of an id tells RemoveTimer which one is
 * meant. Adding takes the first inactive entry and removing only clears Active, so an id can be
 * handed out again after its removal.
 */
#include "toolkit/loop/TimerManager.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"

#include <new>

namespace vexo::toolkit {

CTimerManager *GetTimerManager() {
  if (gToolkit.TimerManager) return gToolkit.TimerManager.get();
  gToolkit.TimerManager.reset(new (std::nothrow) CTimerManager());
  CTimerManager *manager = gToolkit.TimerManager.get();
  if (manager != nullptr) manager->GuiTimerIndex = AddGuiTimer(GetGuiManager(), manager, kTimerTickMs);
  return manager;
}

void CTimerManager::TickTimerManager() {
  for (ViewTimerEntry &entry : ViewTimers) {
    // The countdown moves only for active entries. A period of 5 fires on the fifth tick, about
    // 500 ms; a period of 0 or less fires on every tick.
    if (!entry.Active || --entry.Countdown > 0) continue;
    if (entry.View != nullptr) entry.View->OnTimer((UINTN)entry.Parameter);
    // The entry is read again after the call, so if the handler released and refilled this slot,
    // the new period counts. The view is not touched any more and may be gone by now.
    entry.Countdown = entry.Period;
  }
  for (CallbackTimerEntry &entry : CallbackTimers) {
    if (!entry.Active || --entry.Countdown > 0) continue;
    if (entry.Object != nullptr) entry.Object->OnGuiTimer();
    entry.Countdown = entry.Period;
  }
}

UINT32 AddViewTimer(CTimerManager *Manager, CView *View, INT32 PeriodTicks, INT32 Parameter) {
  if (Manager == nullptr) return kNoTimer;
  for (UINT32 i = 0; i < kTimerEntryCount; ++i) {
    ViewTimerEntry &entry = Manager->ViewTimers[i];
    if (entry.Active) continue;
    entry = {TRUE, View, PeriodTicks, PeriodTicks, Parameter};
    return i;
  }
  return kNoTimer;
}

VOID SetViewTimerView(CTimerManager *Manager, UINT32 Id, CView *View) {
  if (Manager != nullptr && Id < kTimerEntryCount) Manager->ViewTimers[Id].View = View;
}

UINT32 AddCallbackTimer(CTimerManager *Manager, CGuiTimerObject *Object, INT32 PeriodTicks) {
  if (Manager == nullptr) return kNoTimer;
  for (UINT32 i = 0; i < kTimerEntryCount; ++i) {
    CallbackTimerEntry &entry = Manager->CallbackTimers[i];
    if (entry.Active) continue;
    entry = {TRUE, Object, PeriodTicks, PeriodTicks};
    return kCallbackTimerIdBit + i;
  }
  return kNoTimer;
}

VOID RemoveTimer(CTimerManager *Manager, UINT32 Id) {
  if (Manager == nullptr) return;
  if (Id & kCallbackTimerIdBit) {
    // kNoTimer also carries the callback bit; its index becomes 0x7FFFFFFF and fails the range
    // check, so removing a timer that was never granted is harmless.
    const UINT32 index = Id & ~kCallbackTimerIdBit;
    if (index < kTimerEntryCount) Manager->CallbackTimers[index].Active = FALSE;
  } else if (Id < kTimerEntryCount) {
    Manager->ViewTimers[Id].Active = FALSE;
  }
}

VOID ForgetViewTimers(const CView *View) {
  // Reads the pointer directly instead of calling GetTimerManager, so destroying a view never
  // creates the manager. The slots stay taken until RemoveTimer is called.
  CTimerManager *manager = gToolkit.TimerManager.get();
  if (manager == nullptr || View == nullptr) return;
  for (ViewTimerEntry &entry : manager->ViewTimers) {
    if (entry.View == View) entry.View = nullptr;
  }
}

}  // namespace vexo::toolkit
