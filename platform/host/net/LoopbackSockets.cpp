#include "net/LoopbackSockets.h"

#include "StatusCodeLog.h"

#include <cerrno>
#include <sys/socket.h>

namespace vexo::host {

int ConnectSocket(SocketBackend &backend, int fd, const sockaddr_in &to) {
  ++backend.Stats().connects;
  return ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
}

ssize_t SendDatagram(SocketBackend &backend, int fd, const void *data, size_t size, const sockaddr_in &to) {
  ++backend.Stats().datagramsSent;
  return ::sendto(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
}

EFI_STATUS LoopbackSockets::OpenSocket(int type, const NetEndpoint &station, UniqueFd *out) {
  UniqueFd fd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    return EFI_OUT_OF_RESOURCES;
  }
  // Only the station's port is kept; port 0 lets the kernel choose one.
  sockaddr_in local = ToSockaddr(NetEndpoint{{{127, 0, 0, 1}}, station.port});
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr *>(&local), sizeof(local)) != 0) {
    return errno == EADDRINUSE || errno == EACCES ? EFI_ACCESS_DENIED : EFI_DEVICE_ERROR;
  }
  *out = std::move(fd);
  return EFI_SUCCESS;
}

EFI_STATUS LoopbackSockets::ToHost(const NetEndpoint &remote, sockaddr_in *out) {
  std::optional<NetEndpoint> host = map_.ToHost(remote);
  if (!host || !IsLoopbackIpv4(host->address)) {
    ++stats_.refused;
    log_.Warn("net: " + EndpointText(remote) + " is not mapped to loopback; not contacted");
    return EFI_NO_MAPPING;
  }
  *out = ToSockaddr(*host);
  return EFI_SUCCESS;
}

NetEndpoint LoopbackSockets::ToDriver(const sockaddr_in &from) const { return map_.ToDriver(FromSockaddr(from)); }

}  // namespace vexo::host
