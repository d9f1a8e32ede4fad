// One child instance of a NIC's service binding (a TCP4, UDP4 or IP4 instance): the protocol
// interface it carries and its part in the network pump.
#pragma once

#include <uefi/Tables.h>

#include <poll.h>

#include <vector>

namespace vexo::host {

class HostNic;

class NetChild {
 public:
  explicit NetChild(HostNic &nic) : nic_(nic) {}
  virtual ~NetChild() = default;
  NetChild(const NetChild &) = delete;
  NetChild &operator=(const NetChild &) = delete;

  virtual VOID *Interface() = 0;
  // Non-blocking progress on the host sockets and the token deadlines; true when anything
  // completed or moved.
  virtual bool Service() { return false; }
  // An exchange with a peer is under way (a token is pending on a socket).
  virtual bool Outstanding() const { return false; }
  virtual void AddPollFds(std::vector<pollfd> &fds) const {}
  // Ends every pending token with EFI_ABORTED and drops the connection (DestroyChild).
  virtual void Abort() {}

  HostNic &Nic() { return nic_; }

 protected:
  HostNic &nic_;
};

// Sets a token's status and signals its event, as every network protocol completes a token.
void CompleteToken(EFI_EVENT event, EFI_STATUS *statusSlot, EFI_STATUS status);

}  // namespace vexo::host
