/*
 * Moves whole frames through a packet socket without blocking, one per call, and reports an empty
 * socket and a failed read alike as no frame.
 */
#include "net/PacketFrames.h"

#include <linux/if_packet.h>
#include <sys/socket.h>

namespace vexo::host {
namespace {

constexpr size_t kMaxFrame = 1518;

}  // namespace

EFI_STATUS PacketFrames::Send(std::span<const UINT8> frame) {
  return ::send(fd_.Get(), frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == (ssize_t)frame.size()
             ? EFI_SUCCESS
             : EFI_DEVICE_ERROR;
}

bool PacketFrames::Receive(std::vector<UINT8> *frame) {
  // recvfrom writes into existing elements, so the vector needs its full length first; a skipped
  // frame leaves that length unchanged.
  frame->resize(kMaxFrame);
  for (;;) {
    sockaddr_ll from{};
    socklen_t size = sizeof(from);
    ssize_t n = ::recvfrom(fd_.Get(), frame->data(), frame->size(), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr *>(&from), &size);
    if (n < 0) {
      frame->clear();
      return false;
    }
    if (from.sll_pkttype == PACKET_OUTGOING) {
      continue;
    }
    frame->resize((size_t)n);  // cut to what arrived
    return true;
  }
}

}  // namespace vexo::host
