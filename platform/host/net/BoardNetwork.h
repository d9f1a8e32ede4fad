// The network a simulated board boots with, and the real peers behind it, for vexo-sim and the
// end-to-end tests. It outlives the Platform of each boot (Install adds its NIC to a new one).
//
//   Namespace  NIC 0 sits in the project's own namespace (sockets and AF_PACKET frames on vx0);
//              dnsmasq on vx1 answers DHCP (a lease in 10.77.0.100-150, router and name server
//              10.77.0.1) and DNS (every update host -> 10.77.0.1); python3's http.server serves
//              the update folder on 10.77.0.1:80; pppoe-server (when installed) answers PPPoE
//              discovery on vx1 (service "BIOS", concentrator "vexo-ac").
//   Loopback   NIC 0 has the static address 192.0.2.10/24; dnsmasq on 127.0.0.1 answers DNS for
//              the update hosts with kLoopbackServer, and the PortMap sends {kLoopbackResolver,
//              53} and {kLoopbackServer, 80} to dnsmasq and http.server on 127.0.0.1.
//   None       no NIC.
//
// Nothing reaches any address but loopback and the namespace.
#pragma once

#include "net/NetNamespace.h"

#include <uefi/Status.h>

#include <memory>
#include <string>
#include <vector>

namespace vexo::host {

class Platform;

enum class BoardNetworkMode { None, Loopback, Namespace };

struct BoardNetworkOptions {
  BoardNetworkMode mode = BoardNetworkMode::None;
  std::string updateServerDir;  // served over HTTP/1.1; empty: no HTTP server
  std::vector<std::string> updateHosts = {"update1.vexo.test", "update2.vexo.test"};
  std::string logDir;  // the peers' logs; empty: discarded
};

class BoardNetwork {
 public:
  static constexpr EFI_IPv4_ADDRESS kLoopbackResolver = {{192, 0, 2, 53}};
  static constexpr EFI_IPv4_ADDRESS kLoopbackServer = {{192, 0, 2, 80}};

  // Starts the peers of the mode; nothing and *why set when a peer or the namespace cannot run.
  static std::unique_ptr<BoardNetwork> Start(const BoardNetworkOptions &options, std::string *why);
  ~BoardNetwork();
  BoardNetwork(const BoardNetwork &) = delete;
  BoardNetwork &operator=(const BoardNetwork &) = delete;

  // Adds NIC 0 (and its port map) to a boot's platform.
  EFI_STATUS Install(Platform &platform, EFI_HANDLE *nic = nullptr);
  // The board's network-stack switch, byte 0 of "NetworkStackVar" (8 bytes): the board puts its
  // NIC on a boot only when it is 1, and creates the variable switched off when it is absent.
  static bool StackEnabled(Platform &platform);
  // The name server the board should use: the namespace's or the mapped loopback one.
  EFI_IPv4_ADDRESS Resolver() const;
  BoardNetworkMode Mode() const { return options_.mode; }

 private:
  explicit BoardNetwork(const BoardNetworkOptions &options) : options_(options) {}
  EFI_STATUS StartNamespacePeers(std::string *why);
  EFI_STATUS StartLoopbackPeers(std::string *why);
  std::string LogPath(const std::string &name) const;

  BoardNetworkOptions options_;
  std::shared_ptr<NetNamespace> ns_;
  std::vector<pid_t> loopbackPeers_;  // started here, stopped here by pid
  UINT16 dnsPort_ = 0;
  UINT16 httpPort_ = 0;
};

}  // namespace vexo::host
