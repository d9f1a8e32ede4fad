// Events, timers, event groups and the task priority level.
//
// Notify functions are queued at their TPL and run, highest TPL first, whenever the TPL is
// below theirs at a dispatch point: RestoreTPL, SignalEvent, protocol installs, Stall,
// WaitForEvent, CheckEvent and Platform::Dispatch. Timers are kept in 100 ns units as UEFI
// gives them and fire from the platform Clock.
#pragma once

#include "Clock.h"

#include <uefi/Tables.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace vexo::host {

class StatusCodeLog;

class EventManager : public ClockListener {
 public:
  // The timer interrupt period: a periodic or relative timer of 0 fires on the next tick.
  static constexpr UINT64 kTimerTickNanos = 1'000'000;

  EventManager(Clock &clock, StatusCodeLog &log);
  ~EventManager() override;

  EFI_STATUS CreateEvent(UINT32 type, EFI_TPL notifyTpl, EFI_EVENT_NOTIFY notifyFunction, const VOID *notifyContext,
                         const EFI_GUID *eventGroup, EFI_EVENT *event);
  EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 triggerTime);
  EFI_STATUS Signal(EFI_EVENT event);
  // Signals every member of a group (no-op for an empty group).
  void SignalGroup(const EFI_GUID &group);
  // Virtual time: with nothing signalled the clock jumps to the next timer due; when no timer
  // and no idle hook can ever wake the wait it returns EFI_NOT_READY (a bug in the caller)
  // instead of hanging.
  EFI_STATUS Wait(UINTN numberOfEvents, EFI_EVENT *events, UINTN *index);
  // Finding nothing advances virtual time by kCheckStepNanos so polling loops make progress.
  EFI_STATUS Check(EFI_EVENT event);
  EFI_STATUS Close(EFI_EVENT event);

  EFI_TPL RaiseTpl(EFI_TPL newTpl);
  void RestoreTpl(EFI_TPL oldTpl);
  EFI_TPL CurrentTpl() const { return tpl_; }

  // Runs queued notify functions whose TPL is above the current one.
  void DispatchPending();

  bool IsEvent(EFI_EVENT event) const { return events_.count(event) != 0; }
  size_t EventCount() const { return events_.size(); }
  bool IsSignaled(EFI_EVENT event) const;

  // Told about every closed event (protocol notify registrations drop theirs).
  void SetCloseListener(std::function<void(EFI_EVENT)> listener) { closeListener_ = std::move(listener); }
  // Host code that can make progress for a virtual-time wait with no timer pending (e.g. a key
  // script moving the clock to its next key) returns true from an idle hook.
  void AddIdleHook(std::function<bool()> hook) { idleHooks_.push_back(std::move(hook)); }

  std::optional<UINT64> NextDueNanos() const override;
  void OnTime(UINT64 nowNanos) override;

  static constexpr UINT64 kCheckStepNanos = 1000;

 private:
  struct Event {
    UINT32 type = 0;
    EFI_TPL notifyTpl = 0;
    EFI_EVENT_NOTIFY notifyFunction = nullptr;
    VOID *notifyContext = nullptr;
    std::optional<EFI_GUID> group;
    bool signaled = false;
    bool queued = false;
    bool timerArmed = false;
    UINT64 dueNanos = 0;
    UINT64 periodNanos = 0;
  };

  Event *Find(EFI_EVENT event);
  void SignalOne(EFI_EVENT handle, Event &event);
  void Queue(EFI_EVENT handle, Event &event);
  // Consumes the signal of a wait-able event; runs its wait notify first when unsignalled.
  bool TakeSignal(EFI_EVENT handle);
  bool RunIdleHooks();

  Clock &clock_;
  StatusCodeLog &log_;
  std::map<EFI_EVENT, Event> events_;
  std::array<std::deque<EFI_EVENT>, TPL_HIGH_LEVEL + 1> queues_;
  std::vector<std::function<bool()>> idleHooks_;
  std::function<void(EFI_EVENT)> closeListener_;
  EFI_TPL tpl_ = TPL_APPLICATION;
  bool warnedWaitAboveApplication_ = false;
};

}  // namespace vexo::host
