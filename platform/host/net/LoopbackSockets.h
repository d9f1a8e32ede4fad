// The loopback socket backend: sockets bound to 127.0.0.1, remotes reached through the
// PortMap. An address outside 127.0.0.0/8 without an entry is never contacted.
#pragma once

#include "net/PortMap.h"
#include "net/SocketBackend.h"

namespace vexo::host {

class LoopbackSockets : public SocketBackend {
 public:
  LoopbackSockets(PortMap &map, StatusCodeLog &log) : map_(map), log_(log) {}

  // Always on 127.0.0.1, whatever station address the driver configured.
  EFI_STATUS OpenSocket(int type, const NetEndpoint &station, UniqueFd *out) override;
  EFI_STATUS ToHost(const NetEndpoint &remote, sockaddr_in *out) override;
  NetEndpoint ToDriver(const sockaddr_in &from) const override;

 private:
  PortMap &map_;
  StatusCodeLog &log_;
};

}  // namespace vexo::host
