// Virtual time with real peers. In virtual time a poll that finds nothing moves the clock on by
// 1 ms, which would let a 10 s timeout pass before a real peer on this machine had a chance to
// answer. While an exchange is outstanding the pacer keeps virtual time at most `factor` times
// ahead of the real time since the exchange began: before the clock moves past that bound it
// waits on the exchange's sockets with poll(2) until one is ready or real time catches up. A
// silent peer then costs its timeout / factor of real time, an answering one nothing.
#pragma once

#include <uefi/BaseTypes.h>

#include <poll.h>

#include <chrono>
#include <vector>

namespace vexo::host {

class Clock;

class NetPacer {
 public:
  NetPacer(Clock &clock, UINT32 factor) : clock_(clock), factor_(factor == 0 ? 1 : factor) {}

  // Called before each pass: an exchange that starts now anchors the bound.
  void Track(bool outstanding);
  // Before virtual time reaches target: waits while it would run ahead of the bound. True when
  // one of the sockets became ready (the caller services them and need not move the clock).
  bool Hold(UINT64 targetNanos, std::vector<pollfd> &fds);

 private:
  using RealClock = std::chrono::steady_clock;

  Clock &clock_;
  UINT32 factor_;
  bool outstanding_ = false;
  RealClock::time_point realStart_{};
  UINT64 virtualStart_ = 0;
};

}  // namespace vexo::host
