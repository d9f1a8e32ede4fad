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

// A fragment table of a transmit or receive: no buffer missing where a length is given; *total
// gets the sum of the lengths.
template <class Fragment, class Count>
bool FragmentsValid(Count count, const Fragment *table, UINT64 *total) {
  *total = 0;
  for (Count i = 0; i < count; ++i) {
    if (table[i].FragmentLength != 0 && table[i].FragmentBuffer == nullptr) {
      return false;
    }
    *total += table[i].FragmentLength;
  }
  return true;
}

// For queues of {token, ...} items whose tokens carry Event and Status (UDP4, MNP): ends with
// status, and takes out, every item of the token (every item for nullptr); true when one was.
template <class Queue, class Token>
bool EndQueued(Queue &queue, const Token *token, EFI_STATUS status) {
  bool found = false;
  for (auto it = queue.begin(); it != queue.end();) {
    if (token == nullptr || it->token == token) {
      CompleteToken(it->token->Event, &it->token->Status, status);
      it = queue.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

template <class Queue>
void EndAllQueued(Queue &queue, EFI_STATUS status) {
  for (auto &item : queue) {
    CompleteToken(item.token->Event, &item.token->Status, status);
  }
  queue.clear();
}

template <class Queue, class Token>
bool IsQueued(const Queue &queue, const Token *token) {
  for (const auto &item : queue) {
    if (item.token == token) return true;
  }
  return false;
}

}  // namespace vexo::host
