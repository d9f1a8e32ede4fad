// The namespace socket backend: sockets made inside the project's own network namespace and
// bound to the station address the driver configured (put on vx0 first, as a firmware's IP4
// layer sets its station). Addresses of the namespace's subnet are reached directly, without a
// map; nothing else exists in there, and anything else is refused before a socket is touched.
#pragma once

#include "net/NetNamespace.h"
#include "net/SocketBackend.h"

namespace vexo::host {

class StatusCodeLog;

class NamespaceSockets : public SocketBackend {
 public:
  NamespaceSockets(NetNamespace &ns, StatusCodeLog &log) : ns_(ns), log_(log) {}

  EFI_STATUS OpenSocket(int type, const NetEndpoint &local, UniqueFd *out) override;
  // Bound to vx0: a broadcast reaches the namespace's peers and nothing else.
  EFI_STATUS OpenBroadcastSocket(UINT16 port, UniqueFd *out, sockaddr_in *broadcast) override;
  EFI_STATUS ToHost(const NetEndpoint &remote, sockaddr_in *out) override;
  NetEndpoint ToDriver(const sockaddr_in &from) const override { return FromSockaddr(from); }

 private:
  NetNamespace &ns_;
  StatusCodeLog &log_;
};

}  // namespace vexo::host
