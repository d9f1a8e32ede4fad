// The host sockets a NIC's TCP4 and UDP4 children sit on. A backend makes non-blocking sockets
// bound where it allows and turns the driver's endpoints into host endpoints and back; it is
// the only gate between what the driver addresses and what a host socket reaches.
#pragma once

#include "net/NetAddress.h"
#include "net/UniqueFd.h"

#include <uefi/Status.h>

namespace vexo::host {

// What a backend has done on the host, for tests that check nothing left the machine.
struct SocketStats {
  UINT64 connects = 0;       // connect(2) calls made
  UINT64 datagramsSent = 0;  // sendto(2) calls made
  UINT64 refused = 0;        // endpoints refused without touching a socket
};

class SocketBackend {
 public:
  virtual ~SocketBackend() = default;

  // A non-blocking socket of the type (SOCK_STREAM or SOCK_DGRAM), bound for the driver's station
  // (address and port; port 0: an ephemeral one) where the backend allows. EFI_ACCESS_DENIED
  // when the port is taken.
  virtual EFI_STATUS OpenSocket(int type, const NetEndpoint &station, UniqueFd *out) = 0;
  // A datagram socket for DHCP on the NIC's link: bound to the port on every address, allowed to
  // broadcast, with *broadcast the link's DHCP server address. EFI_UNSUPPORTED when the backend
  // has no link to broadcast on.
  virtual EFI_STATUS OpenBroadcastSocket(UINT16 port, UniqueFd *out, sockaddr_in *broadcast) {
    return EFI_UNSUPPORTED;
  }
  // The host endpoint for the driver's remote, or EFI_NO_MAPPING (with a log line saying why)
  // when the backend must not contact it.
  virtual EFI_STATUS ToHost(const NetEndpoint &remote, sockaddr_in *out) = 0;
  // The driver's view of a host endpoint that sent something.
  virtual NetEndpoint ToDriver(const sockaddr_in &from) const = 0;

  SocketStats &Stats() { return stats_; }

 protected:
  SocketStats stats_;
};

// The calls that leave the process, counted in the backend's stats.
int ConnectSocket(SocketBackend &backend, int fd, const sockaddr_in &to);
ssize_t SendDatagram(SocketBackend &backend, int fd, const void *data, size_t size, const sockaddr_in &to);

}  // namespace vexo::host
