/*
 * Keeps a single nanosecond count and derives timer firing, stalls and the RTC from it. Virtual
 * mode reads the count straight from virtualNanos_, while real mode adds that field to the time
 * elapsed on the steady clock since construction. Each Advance call ends in Poll, which hands the
 * new time to the listener; its callbacks may move the clock again before the call returns. RTC
 * reads add a base and an offset to the count, so setting the RTC does not disturb timers.
 */
#include "Clock.h"

#include "TimeMath.h"

#include <ctime>
#include <thread>

namespace vexo::host {
namespace {

// A single Advance never fires more than this many separate due times; past it the rest of the
// span is covered in one step (a 1 ms periodic timer over hours would otherwise take long).
constexpr int kMaxDueStepsPerAdvance = 1'000'000;
constexpr UINT64 kRealPollNanos = 1'000'000;

// Virtual mode starts at a fixed date so that repeated runs read the same RTC values. In real mode
// the host's UTC fields need shifting, because tm counts years from 1900 and months from 0: 126
// and 0 become 2026 and 1.
EFI_TIME DefaultStart(TimeMode mode) {
  EFI_TIME t{};
  if (mode == TimeMode::Real) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    t.Year = (UINT16)(utc.tm_year + 1900);
    t.Month = (UINT8)(utc.tm_mon + 1);
    t.Day = (UINT8)utc.tm_mday;
    t.Hour = (UINT8)utc.tm_hour;
    t.Minute = (UINT8)utc.tm_min;
    t.Second = (UINT8)utc.tm_sec;
  } else {
    t.Year = 2026;
    t.Month = 1;
    t.Day = 1;
  }
  t.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  return t;
}

}  // namespace

Clock::Clock(TimeMode mode, const EFI_TIME &rtcStart) : mode_(mode), hostStart_(std::chrono::steady_clock::now()) {
  EFI_TIME start = rtcStart.Year == 0 || !IsValidTime(rtcStart) ? DefaultStart(mode) : rtcStart;
  rtcBaseSeconds_ = SecondsSince1900(start);
  timeZone_ = start.TimeZone;
  daylight_ = start.Daylight;
}

UINT64 Clock::NowNanos() const {
  if (mode_ == TimeMode::Virtual) {
    return virtualNanos_;
  }
  auto host = std::chrono::steady_clock::now() - hostStart_;
  return (UINT64)std::chrono::duration_cast<std::chrono::nanoseconds>(host).count() + virtualNanos_;
}

void Clock::Advance(UINT64 micros) { AdvanceNanos(micros * 1000); }

void Clock::AdvanceNanos(UINT64 nanos) {
  if (mode_ == TimeMode::Real) {
    virtualNanos_ += nanos;
    Poll();
    return;
  }
  AdvanceTo(virtualNanos_ + nanos);
}

void Clock::AdvanceTo(UINT64 target) {
  if (mode_ == TimeMode::Real) {
    UINT64 now = NowNanos();
    if (target > now) {
      virtualNanos_ += target - now;
    }
    Poll();
    return;
  }
  // Steps to one due time after another, so a listener sees each timer at its own time and not at
  // the target. With timers at 3 ms and 5 ms and a target of 10 ms, OnTime runs at 3, at 5 and,
  // through Poll, at 10.
  for (int step = 0; listener_ != nullptr && step < kMaxDueStepsPerAdvance; ++step) {
    std::optional<UINT64> due = listener_->NextDueNanos();
    if (!due || *due > target) {
      break;
    }
    if (*due > virtualNanos_) {
      virtualNanos_ = *due;
    }
    listener_->OnTime(virtualNanos_);
  }
  // A callback run by OnTime may itself have advanced the clock past the target, and time must not
  // go back.
  if (target > virtualNanos_) {
    virtualNanos_ = target;
  }
  Poll();
}

void Clock::Stall(UINT64 micros) {
  if (mode_ == TimeMode::Virtual) {
    Advance(micros);
    return;
  }
  const UINT64 end = NowNanos() + micros * 1000;
  for (UINT64 now = NowNanos(); now < end; now = NowNanos()) {
    // Sleeping at most 1 ms at a time lets Poll fire timers that come due during a long stall.
    UINT64 slice = end - now < kRealPollNanos ? end - now : kRealPollNanos;
    std::this_thread::sleep_for(std::chrono::nanoseconds(slice));
    Poll();
  }
  Poll();
}

void Clock::Poll() {
  if (listener_ != nullptr) {
    listener_->OnTime(NowNanos());
  }
}

EFI_STATUS Clock::GetTime(EFI_TIME *time, EFI_TIME_CAPABILITIES *capabilities) const {
  if (time == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 now = NowNanos();
  *time = EFI_TIME{};
  TimeFromSeconds(rtcBaseSeconds_ + rtcOffsetSeconds_ + (INT64)(now / 1'000'000'000), time);
  time->Nanosecond = (UINT32)(now % 1'000'000'000);
  time->TimeZone = timeZone_;
  time->Daylight = daylight_;
  if (capabilities != nullptr) {
    capabilities->Resolution = 1;
    capabilities->Accuracy = 50'000'000;  // 50 ppm, in parts per 10^12 as UEFI counts it
    capabilities->SetsToZero = FALSE;
  }
  return EFI_SUCCESS;
}

EFI_STATUS Clock::SetTime(const EFI_TIME *time) {
  if (time == nullptr || !IsValidTime(*time)) {
    return EFI_INVALID_PARAMETER;
  }
  // Solves GetTime's sum for the offset. With a base of 1000 s and the clock at 5 s, setting 1105
  // stores 100, and a read at 7 s gives 1107.
  rtcOffsetSeconds_ = SecondsSince1900(*time) - rtcBaseSeconds_ - (INT64)(NowNanos() / 1'000'000'000);
  timeZone_ = time->TimeZone;
  daylight_ = time->Daylight;
  if (rtcListener_) rtcListener_(rtcOffsetSeconds_);
  return EFI_SUCCESS;
}

EFI_TIME Clock::ReferenceNow() const {
  EFI_TIME time{};
  TimeFromSeconds(rtcBaseSeconds_ + (INT64)(NowNanos() / 1'000'000'000), &time);
  time.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  return time;
}

EFI_STATUS Clock::GetWakeupTime(BOOLEAN *enabled, BOOLEAN *pending, EFI_TIME *time) const {
  if (enabled == nullptr || pending == nullptr || time == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *enabled = wakeupEnabled_ ? TRUE : FALSE;
  *pending = FALSE;
  *time = wakeupTime_;
  return EFI_SUCCESS;
}

EFI_STATUS Clock::SetWakeupTime(BOOLEAN enable, const EFI_TIME *time) {
  if (enable) {
    if (time == nullptr || !IsValidTime(*time)) {
      return EFI_INVALID_PARAMETER;
    }
    wakeupTime_ = *time;
  }
  wakeupEnabled_ = enable != FALSE;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
