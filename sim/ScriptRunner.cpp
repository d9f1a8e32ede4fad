/*
 * Steps through the parsed events from a timer callback that re-arms its own one-shot timer after
 * each batch. The index of the next event lives in the object and arming doesn't reset it, so a
 * new boot continues where the last one stopped. Once the events run out, the same timer polls for
 * the end of the session.
 */
#include "ScriptRunner.h"

#include <algorithm>

namespace vexo::sim {

ScriptRunner::ScriptRunner(std::vector<ScriptEvent> events, ScriptHooks hooks, bool quitAtEnd)
    : events_(std::move(events)), hooks_(std::move(hooks)), quitAtEnd_(quitAtEnd) {}

// The timer gets this object as its context, so the runner and the console have to outlive it.
EFI_STATUS ScriptRunner::Arm(EFI_BOOT_SERVICES *bs, host::HostConsole &console) {
  bs_ = bs;
  console_ = &console;
  EFI_STATUS status = bs->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnTimer, this, &timer_);
  if (EFI_ERROR(status)) return status;
  return ArmNext();
}

EFI_STATUS ScriptRunner::ArmNext() {
  // After the last event the board gets a moment to act on it before the session ends.
  const UINT64 micros = Finished() ? kSettleMicros : std::max<UINT64>(events_[next_].delayMicros, 1);
  // SetTimer counts in units of 100 ns, hence the factor: 500,000 microseconds become 5,000,000.
  return bs_->SetTimer(timer_, TimerRelative, micros * 10);
}

std::vector<int> ScriptRunner::UnreachedExpectLines() const {
  std::vector<int> lines;
  for (size_t i = next_; i < events_.size(); ++i) {
    if (events_[i].action == ScriptAction::ExpectText) lines.push_back(events_[i].line);
  }
  return lines;
}

VOID EFIAPI ScriptRunner::OnTimer(EFI_EVENT, VOID *Context) { static_cast<ScriptRunner *>(Context)->RunDue(); }

void ScriptRunner::RunDue() {
  if (Finished()) {
    if (!quitAtEnd_) return;
    // Each tick adds half a second, so the one-minute limit is reached on the 120th.
    ranOnMicros_ += kSettleMicros;
    // Without a booted hook the board counts as booted, and the first tick after the script may
    // quit.
    const bool booted = !hooks_.booted || hooks_.booted();
    if ((booted || ranOnMicros_ >= kRunOnMicros) && hooks_.quit) hooks_.quit();
    ArmNext();
    return;
  }
  // The event whose delay has passed, then every following one without a delay of its own.
  do {
    // The index moves on before the event runs, so an event that resets the board is not played
    // again on the next boot.
    const ScriptEvent &ev = events_[next_++];
    Run(ev);
  } while (!Finished() && events_[next_].delayMicros == 0);
  ArmNext();
}

void ScriptRunner::Run(const ScriptEvent &ev) {
  host::HostConsole &c = *console_;
  switch (ev.action) {
    case ScriptAction::Key:
      c.Keyboard().Press(ev.key.scanCode, ev.key.unicodeChar, ev.key.shiftState);
      break;
    case ScriptAction::Mouse:
      switch (ev.mouse) {
        case MouseAction::Move:
          c.Pointer().MoveTo(ev.x, ev.y);
          break;
        case MouseAction::Click:
          c.Pointer().Click(ev.x, ev.y);
          break;
        case MouseAction::RightClick:
          c.Pointer().Click(ev.x, ev.y, host::PointerButton::Secondary);
          break;
        case MouseAction::Press:
          // The pointer moves first, so the button goes down at the given position.
          c.Pointer().MoveTo(ev.x, ev.y);
          c.Pointer().Press(host::PointerButton::Primary);
          break;
        case MouseAction::Release:
          c.Pointer().MoveTo(ev.x, ev.y);
          c.Pointer().Release(host::PointerButton::Primary);
          break;
      }
      break;
    case ScriptAction::Wheel:
      c.Pointer().Wheel(ev.wheel);
      break;
    case ScriptAction::Screenshot:
      if (hooks_.screenshot) hooks_.screenshot(ev.text);
      break;
    case ScriptAction::ExpectText:
      if (hooks_.expectText) hooks_.expectText(ev.text, ev.line);
      break;
    case ScriptAction::Wait:
      break;
    case ScriptAction::Quit:
      if (hooks_.quit) hooks_.quit();
      break;
  }
}

}  // namespace vexo::sim
