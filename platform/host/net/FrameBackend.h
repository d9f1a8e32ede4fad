// The wire a NIC's Ethernet frames travel on (whole frames, 14-byte header included), read by
// its MNP children in the platform clock.
#pragma once

#include <uefi/Status.h>

#include <poll.h>

#include <span>
#include <vector>

namespace vexo::host {

class FrameBackend {
 public:
  virtual ~FrameBackend() = default;
  virtual EFI_STATUS Send(std::span<const UINT8> frame) = 0;
  // The next frame that arrived, exactly as long as it came; false when none is waiting.
  virtual bool Receive(std::vector<UINT8> *frame) = 0;
  // Host descriptors to wait on for arriving frames (none for an in-process wire).
  virtual void AddPollFds(std::vector<pollfd> &fds) const {}
};

}  // namespace vexo::host
