/*
 * Gives the driver sockets that live in the network namespace, asking its helper for each one and
 * binding station sockets here. OpenSocket prepares the station address before binding, while
 * ToHost checks the subnet and otherwise passes the endpoint through unchanged.
 */
#include "net/NamespaceSockets.h"

#include "StatusCodeLog.h"

#include <cerrno>
#include <sys/socket.h>

namespace vexo::host {

EFI_STATUS NamespaceSockets::OpenSocket(int type, const NetEndpoint &local, UniqueFd *out) {
  // A zero address skips both steps and binds the port on every address.
  if (!IsZeroIpv4(local.address)) {
    if (!NetNamespace::Contains(local.address)) {
      log_.Warn("net: station " + EndpointText(local) + " is outside the namespace's subnet");
      return EFI_INVALID_PARAMETER;
    }
    // The address must be on vx0 before the bind below, which fails for an address no interface
    // holds.
    EFI_STATUS status = ns_.AddStationAddress(local.address);
    if (EFI_ERROR(status)) {
      return status;
    }
  }
  UniqueFd fd;
  EFI_STATUS status = ns_.OpenSocket(type, &fd);
  if (EFI_ERROR(status)) {
    return status;
  }
  sockaddr_in address = ToSockaddr(local);
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
    return errno == EADDRINUSE || errno == EACCES ? EFI_ACCESS_DENIED : EFI_DEVICE_ERROR;
  }
  *out = std::move(fd);
  return EFI_SUCCESS;
}

EFI_STATUS NamespaceSockets::OpenBroadcastSocket(UINT16 port, UniqueFd *out, sockaddr_in *broadcast) {
  EFI_STATUS status = ns_.OpenLinkSocket(port, out);
  if (!EFI_ERROR(status)) {
    *broadcast = ToSockaddr({{{255, 255, 255, 255}}, 67});
  }
  return status;
}

EFI_STATUS NamespaceSockets::ToHost(const NetEndpoint &remote, sockaddr_in *out) {
  if (!NetNamespace::Contains(remote.address)) {
    ++stats_.refused;
    log_.Warn("net: " + EndpointText(remote) + " is not in the network namespace; not contacted");
    return EFI_NO_MAPPING;
  }
  *out = ToSockaddr(remote);
  return EFI_SUCCESS;
}

}  // namespace vexo::host
