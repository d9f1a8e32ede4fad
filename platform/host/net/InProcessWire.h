// An Ethernet wire inside the process: a test or the simulator plugs a peer into it (frames in
// through Inject, frames out through its send function). Frames the NIC sends reach the peer at
// once; frames the peer injects wait until the NIC's MNP children are next polled or pumped.
#pragma once

#include "net/FrameBackend.h"

#include <deque>
#include <functional>

namespace vexo::host {

class InProcessWire : public FrameBackend {
 public:
  using PeerSend = std::function<void(std::span<const UINT8> frame)>;

  // The peer's end; without one, frames the NIC sends are dropped (an unplugged cable).
  void Plug(PeerSend peer) { peer_ = std::move(peer); }
  void Inject(std::span<const UINT8> frame) { toNic_.emplace_back(frame.begin(), frame.end()); }

  EFI_STATUS Send(std::span<const UINT8> frame) override {
    if (peer_) {
      peer_(frame);
    }
    return EFI_SUCCESS;
  }
  bool Receive(std::vector<UINT8> *frame) override {
    if (toNic_.empty()) {
      return false;
    }
    *frame = std::move(toNic_.front());
    toNic_.pop_front();
    return true;
  }

 private:
  PeerSend peer_;
  std::deque<std::vector<UINT8>> toNic_;
};

}  // namespace vexo::host
