// Network namespaces of the project's own, kept by a helper process: the helper unshares a user
// and a network namespace (the board's side, with vx0) and holds a second network namespace for
// the peers (with vx1 at kPeerAddress/24), the two ends of one veth pair. Neither the test
// process nor vexo-sim enters them: the helper makes sockets on the board's side on request and
// hands them back over a socket pair, puts addresses on vx0, and starts and stops peers on the
// peers' side by their pids. Peers and helper die with the process that started them.
#pragma once

#include "net/NetAddress.h"
#include "net/UniqueFd.h"

#include <uefi/Status.h>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vexo::host {

class NetNamespace {
 public:
  // The peers' side of the veth pair and the subnet the namespace owns.
  static constexpr EFI_IPv4_ADDRESS kPeerAddress = {{10, 77, 0, 1}};
  static constexpr UINT8 kPrefixLength = 24;

  // Nothing and *why set when namespaces, iproute2 or the rights to use them are missing.
  static std::unique_ptr<NetNamespace> Start(std::string *why);
  ~NetNamespace();
  NetNamespace(const NetNamespace &) = delete;
  NetNamespace &operator=(const NetNamespace &) = delete;

  // True for addresses of the namespace's subnet.
  static bool Contains(const EFI_IPv4_ADDRESS &address);

  // A non-blocking socket made inside the namespace.
  EFI_STATUS OpenSocket(int type, UniqueFd *out);
  // A UDP socket bound to vx0 and the port on every address, allowed to broadcast (DHCP).
  EFI_STATUS OpenLinkSocket(UINT16 port, UniqueFd *out);
  // An AF_PACKET socket on vx0, after giving vx0 the MAC (six bytes).
  EFI_STATUS OpenPacketSocket(const UINT8 *mac, UniqueFd *out);
  // Puts the address (kPrefixLength) on vx0 unless it is there already.
  EFI_STATUS AddStationAddress(const EFI_IPv4_ADDRESS &address);
  // Starts a program on the peers' side (stdout and stderr to logPath, or discarded), stopped by
  // its pid when its lifetime passes (0: it lives as long as the namespace).
  EFI_STATUS StartPeer(const std::vector<std::string> &argv, const std::string &workDir,
                       const std::string &logPath, std::chrono::seconds lifetime, pid_t *pid);
  // SIGTERM, then SIGKILL after a grace period; reaps it.
  EFI_STATUS StopPeer(pid_t pid);

 private:
  NetNamespace(pid_t helper, UniqueFd channel) : helper_(helper), channel_(std::move(channel)) {}
  // One request: the op and its text arguments; the reply's status, number and handed-over fd.
  EFI_STATUS Call(UINT32 op, const std::vector<std::string> &args, INT64 *number, UniqueFd *fd);

  pid_t helper_;
  UniqueFd channel_;
  std::set<UINT32> stations_;
};

}  // namespace vexo::host
