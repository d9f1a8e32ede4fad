// The platform's single time source: the time-stamp counter, Stall, timer events and the RTC.
// Real mode follows the host's steady clock. Virtual mode moves only when asked (Stall, a wait
// with nothing signalled, a poll that finds nothing, or host code calling Advance), so runs are
// repeatable and a long timeout costs no test time.
#pragma once

#include "Platform.h"

#include <uefi/Time.h>

#include <chrono>
#include <functional>
#include <optional>

namespace vexo::host {

// Whoever keeps timers due at given clock times (the event manager).
class ClockListener {
 public:
  virtual ~ClockListener() = default;
  virtual std::optional<UINT64> NextDueNanos() const = 0;
  // Called with the clock at the new time: signal what is due and run notifies the TPL allows.
  virtual void OnTime(UINT64 nowNanos) = 0;
};

class Clock {
 public:
  static constexpr UINT64 kTscFrequencyHz = 1'000'000'000;

  Clock(TimeMode mode, const EFI_TIME &rtcStart);

  TimeMode Mode() const { return mode_; }
  void SetListener(ClockListener *listener) { listener_ = listener; }

  // Time since the platform started.
  UINT64 NowNanos() const;
  UINT64 NowMicros() const { return NowNanos() / 1000; }
  UINT64 ReadTsc() const { return NowNanos() * (kTscFrequencyHz / 1'000'000'000); }

  // Moves time forward, firing every timer due on the way in order (virtual mode steps to
  // each due time). In real mode it adds an offset to the host clock.
  void Advance(UINT64 micros);
  void AdvanceNanos(UINT64 nanos);
  // Virtual: advance to an absolute time (no-op when already past it).
  void AdvanceTo(UINT64 nanos);
  // Busy wait of the driver: virtual advances, real sleeps; timers fire meanwhile.
  void Stall(UINT64 micros);
  // Lets the listener see the current time (real mode moves on its own).
  void Poll();

  // RTC services with UEFI semantics.
  EFI_STATUS GetTime(EFI_TIME *time, EFI_TIME_CAPABILITIES *capabilities) const;
  EFI_STATUS SetTime(const EFI_TIME *time);
  EFI_STATUS GetWakeupTime(BOOLEAN *enabled, BOOLEAN *pending, EFI_TIME *time) const;
  EFI_STATUS SetWakeupTime(BOOLEAN enable, const EFI_TIME *time);

  // The RTC is a reference clock (the start value, then platform time) plus an offset that
  // SetTime moves and the board keeps across boots (battery-backed, in the CMOS store).
  INT64 RtcOffsetSeconds() const { return rtcOffsetSeconds_; }
  void SetRtcOffsetSeconds(INT64 seconds) { rtcOffsetSeconds_ = seconds; }
  void OnRtcOffsetChange(std::function<void(INT64)> listener) { rtcListener_ = std::move(listener); }
  // The reference clock now, without the offset: where the next boot's reference starts.
  EFI_TIME ReferenceNow() const;

 private:
  TimeMode mode_;
  std::chrono::steady_clock::time_point hostStart_;
  UINT64 virtualNanos_ = 0;  // virtual time, or the offset added to host time in real mode
  ClockListener *listener_ = nullptr;

  // RTC reference: seconds since 1900 at clock time zero.
  INT64 rtcBaseSeconds_ = 0;
  INT64 rtcOffsetSeconds_ = 0;
  std::function<void(INT64)> rtcListener_;
  INT16 timeZone_ = EFI_UNSPECIFIED_TIMEZONE;
  UINT8 daylight_ = 0;
  bool wakeupEnabled_ = false;
  EFI_TIME wakeupTime_{};
};

}  // namespace vexo::host
