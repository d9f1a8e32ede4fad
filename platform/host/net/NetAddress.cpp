/*
 * Converts IPv4 endpoints to and from socket addresses, checks masks and formats endpoints as
 * text.
 */
#include "net/NetAddress.h"

#include <arpa/inet.h>

namespace vexo::host {

bool IsValidSubnetMask(const EFI_IPv4_ADDRESS &mask) {
  UINT32 m = (UINT32)mask.Addr[0] << 24 | (UINT32)mask.Addr[1] << 16 | (UINT32)mask.Addr[2] << 8 | mask.Addr[3];
  return (~m & (~m + 1)) == 0;  // the zeros form one run at the low end
}

sockaddr_in ToSockaddr(const NetEndpoint &endpoint) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = htons(endpoint.port);
  // Address bytes already stand in network order, so only the port is swapped.
  std::memcpy(&out.sin_addr.s_addr, endpoint.address.Addr, 4);
  return out;
}

NetEndpoint FromSockaddr(const sockaddr_in &address) {
  NetEndpoint out;
  std::memcpy(out.address.Addr, &address.sin_addr.s_addr, 4);
  out.port = ntohs(address.sin_port);
  return out;
}

bool IsLoopbackSockaddr(const sockaddr_in &address) {
  return address.sin_family == AF_INET && IsLoopbackIpv4(FromSockaddr(address).address);
}

std::string EndpointText(const NetEndpoint &e) {
  return std::to_string(e.address.Addr[0]) + "." + std::to_string(e.address.Addr[1]) + "." +
         std::to_string(e.address.Addr[2]) + "." + std::to_string(e.address.Addr[3]) + ":" + std::to_string(e.port);
}

}  // namespace vexo::host
