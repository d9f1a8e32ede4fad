// The packet frame backend: an AF_PACKET socket on vx0 inside the project's namespace (vx0
// carries the NIC's MAC). A frame is handed over exactly as long as it arrived; the NIC's own
// outgoing frames, which a packet socket also sees, are skipped.
#pragma once

#include "net/FrameBackend.h"
#include "net/UniqueFd.h"

namespace vexo::host {

class PacketFrames : public FrameBackend {
 public:
  explicit PacketFrames(UniqueFd fd) : fd_(std::move(fd)) {}

  EFI_STATUS Send(std::span<const UINT8> frame) override;
  bool Receive(std::vector<UINT8> *frame) override;
  void AddPollFds(std::vector<pollfd> &fds) const override { fds.push_back(pollfd{fd_.Get(), POLLIN, 0}); }

 private:
  UniqueFd fd_;
};

}  // namespace vexo::host
