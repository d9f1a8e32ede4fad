// The timer manager: 64 view timers and 64 callback timers counted in ticks of 100 ms on one
// GUI timer. A view timer's id is its index; a callback timer's id is 0x80000000 + index;
// 0xFFFFFFFF means no entry was free.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/loop/GuiListeners.h"

namespace vexo::toolkit {

class CView;

inline constexpr UINTN kTimerEntryCount = 64;
inline constexpr UINT32 kCallbackTimerIdBit = 0x80000000;
inline constexpr UINT32 kNoTimer = 0xFFFFFFFF;
inline constexpr INT32 kTimerTickMs = 100;

struct ViewTimerEntry {
  BOOLEAN Active;
  CView *View;  // null once the view is destroyed: the entry fires nothing
  INT32 Period;
  INT32 Countdown;
  INT32 Parameter;
};

struct CallbackTimerEntry {
  BOOLEAN Active;
  CGuiTimerObject *Object;
  INT32 Period;
  INT32 Countdown;
};

class CTimerManager : public CGuiTimerObject {
 public:
  // The GUI timer's call: one tick.
  void OnGuiTimer() override { TickTimerManager(); }
  void TickTimerManager();

  ViewTimerEntry ViewTimers[kTimerEntryCount] = {};
  CallbackTimerEntry CallbackTimers[kTimerEntryCount] = {};
  INT32 GuiTimerIndex = -1;  // -1: all twenty GUI timers were taken, no ticks
};

// Made on first use, with its 100 ms GUI timer.
CTimerManager *GetTimerManager();
UINT32 AddViewTimer(CTimerManager *Manager, CView *View, INT32 PeriodTicks, INT32 Parameter);
VOID SetViewTimerView(CTimerManager *Manager, UINT32 Id, CView *View);
UINT32 AddCallbackTimer(CTimerManager *Manager, CGuiTimerObject *Object, INT32 PeriodTicks);
// An id whose index lies outside its table releases nothing.
VOID RemoveTimer(CTimerManager *Manager, UINT32 Id);
// A destroyed view's entries keep running without it.
VOID ForgetViewTimers(const CView *View);

}  // namespace vexo::toolkit
