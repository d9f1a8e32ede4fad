/*
 * Turns the distance virtual time would run past the start of an exchange into a least real
 * duration, then sleeps on the sockets for the part still missing.
 */
#include "net/NetPacer.h"

#include "Clock.h"

#include <ctime>

namespace vexo::host {

void NetPacer::Track(bool outstanding) {
  // Only the change to outstanding sets the anchors; later calls in the same exchange leave the
  // bound alone.
  if (outstanding && !outstanding_) {
    realStart_ = RealClock::now();
    virtualStart_ = clock_.NowNanos();
  }
  outstanding_ = outstanding;
}

bool NetPacer::Hold(UINT64 targetNanos, std::vector<pollfd> &fds) {
  if (!outstanding_ || clock_.Mode() != TimeMode::Virtual || targetNanos <= virtualStart_) {
    return false;
  }
  // Real time the exchange must have lasted before virtual time may stand at target.
  const UINT64 neededReal = (targetNanos - virtualStart_ + factor_ - 1) / factor_;
  // With factor 50, a target 10 s past the start needs 200 ms.
  for (;;) {
    const UINT64 elapsed =
        (UINT64)std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now() - realStart_).count();
    if (elapsed >= neededReal) {
      return false;
    }
    const UINT64 wait = neededReal - elapsed;
    timespec timeout{(time_t)(wait / 1'000'000'000), (long)(wait % 1'000'000'000)};
    int ready = ::ppoll(fds.empty() ? nullptr : fds.data(), fds.size(), &timeout, nullptr);
    if (ready > 0) {
      return true;
    }
  }
}

}  // namespace vexo::host
