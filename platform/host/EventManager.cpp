/*
 * Turns signals and elapsed time into notify calls ordered by TPL. Signalling only marks an event
 * and puts its handle in the queue of its notify TPL; the notify function runs later, from
 * DispatchPending, once tpl_ is below that level. The clock calls OnTime, which signals the timers
 * that are due and then dispatches, while Wait and Check poll the clock, dispatch and consume
 * signals through TakeSignal. Since a notify may create, signal or close events, code that
 * continues after a dispatch must look its event up again.
 */
#include "EventManager.h"

#include "OpaqueHandle.h"
#include "StatusCodeLog.h"

#include <uefi/EventGroup.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vexo::host {
namespace {

constexpr UINT32 kNotifyMask = EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL;

bool IsValidEventType(UINT32 type) {
  constexpr UINT32 kKnown = EVT_TIMER | EVT_RUNTIME | EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL |
                            EVT_SIGNAL_EXIT_BOOT_SERVICES | EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE;
  // An event has either a wait notify or a signal notify; a type with both bits is refused.
  if ((type & ~kKnown) != 0 || (type & kNotifyMask) == kNotifyMask) {
    return false;
  }
  // The two special signal types are complete type values of their own.
  if ((type & 0xFF) == 0x01 || (type & 0xFF) == 0x02) {
    return type == EVT_SIGNAL_EXIT_BOOT_SERVICES || type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE;
  }
  return true;
}

}  // namespace

EventManager::EventManager(Clock &clock, StatusCodeLog &log) : clock_(clock), log_(log) { clock_.SetListener(this); }

EventManager::~EventManager() { clock_.SetListener(nullptr); }

EventManager::Event *EventManager::Find(EFI_EVENT event) {
  auto it = events_.find(event);
  return it == events_.end() ? nullptr : &it->second;
}

bool EventManager::IsSignaled(EFI_EVENT event) const {
  auto it = events_.find(event);
  return it != events_.end() && it->second.signaled;
}

EFI_STATUS EventManager::CreateEvent(UINT32 type, EFI_TPL notifyTpl, EFI_EVENT_NOTIFY notifyFunction,
                                     const VOID *notifyContext, const EFI_GUID *eventGroup, EFI_EVENT *event) {
  if (event == nullptr || !IsValidEventType(type)) {
    return EFI_INVALID_PARAMETER;
  }
  std::optional<EFI_GUID> group;
  // These two types are stored as members of the matching group, so one SignalGroup call reaches
  // them along with events created with that group's GUID. An explicit group would conflict with
  // the implied one and is rejected.
  if (type == EVT_SIGNAL_EXIT_BOOT_SERVICES || type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE) {
    if (eventGroup != nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    group = type == EVT_SIGNAL_EXIT_BOOT_SERVICES ? EFI_EVENT_GROUP_EXIT_BOOT_SERVICES
                                                  : EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE;
  } else if (eventGroup != nullptr) {
    group = *eventGroup;
  }
  if ((type & kNotifyMask) != 0) {
    // Notify functions run at TPL_CALLBACK or TPL_NOTIFY only: a notify at the application
    // level could never preempt anything, and one at TPL_HIGH_LEVEL or between the levels is
    // not a level a notify may take.
    if (notifyFunction == nullptr || (notifyTpl != TPL_CALLBACK && notifyTpl != TPL_NOTIFY)) {
      return EFI_INVALID_PARAMETER;
    }
  }
  Event record;
  record.type = type;
  record.notifyTpl = notifyTpl;
  // Without a notify bit the function is dropped, which makes Queue ignore the event.
  record.notifyFunction = (type & kNotifyMask) != 0 ? notifyFunction : nullptr;
  record.notifyContext = const_cast<VOID *>(notifyContext);
  record.group = group;
  EFI_EVENT handle = NewOpaqueHandle(HandleKind::Event);
  events_.emplace(handle, record);
  *event = handle;
  return EFI_SUCCESS;
}

EFI_STATUS EventManager::SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 triggerTime) {
  Event *e = Find(event);
  if (e == nullptr || (e->type & EVT_TIMER) == 0 || (UINT32)type > TimerRelative) {
    return EFI_INVALID_PARAMETER;
  }
  if (type == TimerCancel) {
    e->timerArmed = false;
    return EFI_SUCCESS;
  }
  // Trigger times count 100 ns units, so 10,000 becomes 1,000,000 ns, or 1 ms. Zero is raised to a
  // full tick, which also keeps periodNanos nonzero for a periodic timer, as OnTime reads a zero
  // period as one-shot.
  UINT64 delay = triggerTime == 0 ? kTimerTickNanos : triggerTime * 100;
  e->timerArmed = true;
  e->periodNanos = type == TimerPeriodic ? delay : 0;
  e->dueNanos = clock_.NowNanos() + delay;
  return EFI_SUCCESS;
}

void EventManager::Queue(EFI_EVENT handle, Event &event) {
  if (event.queued || event.notifyFunction == nullptr) {
    return;
  }
  event.queued = true;
  queues_[event.notifyTpl].push_back(handle);
}

void EventManager::SignalOne(EFI_EVENT handle, Event &event) {
  // Signals do not add up: an event signalled three times before its notify is dispatched gets one
  // call.
  if (event.signaled) {
    return;
  }
  event.signaled = true;
  if (event.type & EVT_NOTIFY_SIGNAL) {
    Queue(handle, event);
  }
}

EFI_STATUS EventManager::Signal(EFI_EVENT event) {
  Event *e = Find(event);
  if (e == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (e->group) {
    SignalGroup(*e->group);
  } else {
    SignalOne(event, *e);
  }
  return EFI_SUCCESS;
}

void EventManager::SignalGroup(const EFI_GUID &group) {
  // No notify runs inside this loop, as SignalOne only queues; events_ therefore cannot change
  // under the iteration.
  for (auto &[handle, event] : events_) {
    if (event.group && *event.group == group) {
      SignalOne(handle, event);
    }
  }
}

void EventManager::DispatchPending() {
  for (;;) {
    EFI_TPL level = TPL_HIGH_LEVEL;
    // Scans down from the highest level and restarts after each notify, so work queued by a notify
    // at a higher level goes first. At TPL_APPLICATION a TPL_NOTIFY entry runs before a
    // TPL_CALLBACK one; at TPL_CALLBACK only the former can run.
    while (level > tpl_ && queues_[level].empty()) {
      --level;
    }
    if (level <= tpl_) {
      return;
    }
    EFI_EVENT handle = queues_[level].front();
    queues_[level].pop_front();
    Event *e = Find(handle);
    if (e == nullptr || !e->queued) {
      continue;
    }
    // Both flags are cleared before the call so that a notify can signal its own event again and
    // be queued for another run. The function and context are copied out because the notify may
    // close the event, which destroys the record.
    e->queued = false;
    if (e->type & EVT_NOTIFY_SIGNAL) {
      e->signaled = false;
    }
    EFI_EVENT_NOTIFY function = e->notifyFunction;
    VOID *context = e->notifyContext;
    EFI_TPL previous = tpl_;
    // Running at the notify's own level means that a nested dispatch can only start notifies of a
    // higher level.
    tpl_ = level;
    function(handle, context);
    tpl_ = previous;
  }
}

bool EventManager::TakeSignal(EFI_EVENT handle) {
  Event *e = Find(handle);
  if (e == nullptr) {
    return false;
  }
  if (!e->signaled && (e->type & EVT_NOTIFY_WAIT)) {
    Queue(handle, *e);
    DispatchPending();
    // The wait notify, or another one dispatched with it, may have closed the event, leaving the
    // old pointer dangling.
    e = Find(handle);
    if (e == nullptr) {
      return false;
    }
  }
  if (!e->signaled) {
    return false;
  }
  e->signaled = false;
  return true;
}

EFI_STATUS EventManager::Check(EFI_EVENT event) {
  Event *e = Find(event);
  if (e == nullptr || (e->type & EVT_NOTIFY_SIGNAL)) {
    return EFI_INVALID_PARAMETER;
  }
  clock_.Poll();
  DispatchPending();
  if (TakeSignal(event)) {
    return EFI_SUCCESS;
  }
  clock_.AdvanceNanos(kCheckStepNanos);
  return EFI_NOT_READY;
}

bool EventManager::RunIdleHooks() {
  bool progressed = false;
  for (size_t i = 0; i < idleHooks_.size(); ++i) {
    // The hook is called on the left of the || so that it runs even when an earlier hook has
    // already reported progress.
    progressed = idleHooks_[i]() || progressed;
  }
  return progressed;
}

EFI_STATUS EventManager::Wait(UINTN numberOfEvents, EFI_EVENT *events, UINTN *index) {
  if (numberOfEvents == 0 || events == nullptr || index == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (tpl_ != TPL_APPLICATION && !warnedWaitAboveApplication_) {
    warnedWaitAboveApplication_ = true;
    log_.Warn("WaitForEvent called at TPL " + std::to_string(tpl_) + "; tolerated");
  }
  for (;;) {
    clock_.Poll();
    DispatchPending();
    // Events are tried in array order, so the lowest signalled index wins and signals of later
    // entries stay set for another wait.
    for (UINTN i = 0; i < numberOfEvents; ++i) {
      Event *e = Find(events[i]);
      if (e == nullptr || (e->type & EVT_NOTIFY_SIGNAL)) {
        *index = i;
        return EFI_INVALID_PARAMETER;
      }
      if (TakeSignal(events[i])) {
        *index = i;
        return EFI_SUCCESS;
      }
    }
    std::optional<UINT64> due = NextDueNanos();
    if (clock_.Mode() == TimeMode::Real) {
      UINT64 now = clock_.NowNanos();
      UINT64 until = now + kTimerTickNanos;
      if (due && *due < until) {
        until = *due > now ? *due : now;
      }
      // Rounds up to whole microseconds: a timer 500 ns away gives 1499 / 1000 = 1, where
      // truncation would give a stall of 0 and a busy loop.
      clock_.Stall((until - now + 999) / 1000);
      continue;
    }
    if (due) {
      clock_.AdvanceTo(*due);
      continue;
    }
    if (RunIdleHooks()) {
      continue;
    }
    log_.Warn("WaitForEvent: nothing can signal the events in virtual time; returning EFI_NOT_READY");
    *index = 0;
    return EFI_NOT_READY;
  }
}

EFI_STATUS EventManager::Close(EFI_EVENT event) {
  auto it = events_.find(event);
  if (it == events_.end()) {
    return EFI_INVALID_PARAMETER;
  }
  events_.erase(it);
  // A queued notify of the closed event is skipped by DispatchPending (lookup fails).
  if (closeListener_) {
    closeListener_(event);
  }
  return EFI_SUCCESS;
}

EFI_TPL EventManager::RaiseTpl(EFI_TPL newTpl) {
  EFI_TPL old = tpl_;
  if (newTpl < tpl_ || newTpl > TPL_HIGH_LEVEL) {
    log_.Warn("RaiseTPL to " + std::to_string(newTpl) + " from " + std::to_string(tpl_) + " ignored");
    // The unchanged level is returned even here, so the caller's matching RestoreTpl stays valid.
    return old;
  }
  tpl_ = newTpl;
  return old;
}

void EventManager::RestoreTpl(EFI_TPL oldTpl) {
  if (oldTpl > tpl_) {
    log_.Warn("RestoreTPL to " + std::to_string(oldTpl) + " above current " + std::to_string(tpl_) + " ignored");
    return;
  }
  // The level has to drop before Poll, because OnTime dispatches against tpl_.
  tpl_ = oldTpl;
  clock_.Poll();
  DispatchPending();
}

std::optional<UINT64> EventManager::NextDueNanos() const {
  std::optional<UINT64> next;
  for (const auto &[handle, event] : events_) {
    if (event.timerArmed && (!next || event.dueNanos < *next)) {
      next = event.dueNanos;
    }
  }
  return next;
}

void EventManager::OnTime(UINT64 nowNanos) {
  std::vector<std::pair<UINT64, EFI_EVENT>> due;
  for (const auto &[handle, event] : events_) {
    if (event.timerArmed && event.dueNanos <= nowNanos) {
      due.emplace_back(event.dueNanos, handle);
    }
  }
  // Sorting by due time makes timers of equal TPL queue, and so run, in the order in which they
  // expired.
  std::sort(due.begin(), due.end());
  for (const auto &[when, handle] : due) {
    Event *e = Find(handle);
    if (e == nullptr || !e->timerArmed) {
      continue;
    }
    if (e->periodNanos != 0) {
      // Adding the period to the old due time avoids drift. If that is still in the past, missed
      // periods are skipped: with a 1 ms period, due at 5 ms and seen at 9.5 ms, 6 ms is too early
      // and the next due time is 10.5 ms.
      e->dueNanos += e->periodNanos;
      if (e->dueNanos <= nowNanos) {
        e->dueNanos = nowNanos + e->periodNanos;
      }
    } else {
      e->timerArmed = false;
    }
    Signal(handle);
  }
  DispatchPending();
}

}  // namespace vexo::host
